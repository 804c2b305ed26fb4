#pragma once
// Inside the http service only: a transfer library code as the transport error the original's
// request object gave for the same failure.

#include <string>

#include "platform/http/request.h"

namespace http {

TransportError transportError(int curlCode, std::string message);

}  // namespace http
