#pragma once
// Calls of the maker's CFDI account service: form POSTs whose whole request is the query of the
// address (empty body, "application/x-www-form-urlencoded", all four time-outs 240000 ms),
// answered with plain text. An HTTP error status is a failure, as no answer is. The primary and fallback base
// addresses are configuration of the component (service_config.h). Values that go into a query
// are encoded with http::encodeFormValue.

#include <string>
#include <string_view>

namespace cfdi {

// The address of one page, ready for its query: the primary base address and normalPath, or,
// while the thread's UseFallbackServer is set, the fallback base address and fallbackPath
// ("/GetBusinessEntityInfo.aspx?" and "/cfd/GetBusinessEntityInfo.asp?", for example).
std::string accountServicePage(std::string_view normalPath, std::string_view fallbackPath);

// One form POST of the address; the response text. Raises when the request cannot be made
// (no address configured, no connection, a time-out, a refused certificate) and when the
// service answers with an HTTP error status (its description says which).
std::string postForm(const std::string& address);

}  // namespace cfdi
