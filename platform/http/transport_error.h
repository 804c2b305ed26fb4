#pragma once
// Inside the http service only: a transfer library code as the transport error the original's
// request object gave for the same failure.

#include <string>

#include "platform/http/request.h"

namespace http {

TransportError transportError(int curlCode, std::string message);
// The exchange's own refusals: a redirect it does not follow, secrets to an unsafe address.
TransportError redirectRefused(std::string message);
TransportError notSecure(std::string message);

}  // namespace http
