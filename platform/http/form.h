#pragma once
// Form-encoded requests to the plain-text web services (name=value pairs joined by "&"; each
// name and value percent-encoded in UTF-8, a blank as "+").

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/request.h"

namespace http {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Letters, digits and "*-._" stay; a blank becomes "+"; every other byte becomes %XX.
std::string encodeFormValue(std::string_view value);
// "a=1&b=2", in the order given.
std::string encodeForm(const FormFields& fields);

// POST with Content-Type application/x-www-form-urlencoded and the fields as the body.
Response postForm(const std::string& url, const FormFields& fields, Timeouts timeouts = {});
// POST with the same Content-Type, the fields appended to the address's query ("?" or "&")
// and no body, as the account services expect.
Response postFormQuery(const std::string& url, const FormFields& fields, Timeouts timeouts = {});

}  // namespace http
