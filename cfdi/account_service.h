#pragma once
// Calls of the maker's CFDI account service: form POSTs ("application/x-www-form-urlencoded",
// all four time-outs 240000 ms) answered with plain text. Its answers carry the account's
// credentials (the MySuite requestor, the PAC's password) and decide the PAC, RFC and test mode,
// so it is reached as the PACs are: over verified HTTPS only, an address that is not https:// is
// refused before anything is sent. An HTTP error status is a failure, as no answer is. The
// primary and fallback base addresses are configuration of the component (service_config.h).
// Values that go into a query or a body are encoded with http::encodeFormValue.

#include <string>
#include <string_view>

#include "platform/automation/error.h"

namespace cfdi {

// The address of one page: the primary base address and normalPath, or, while the thread's
// UseFallbackServer is set, the fallback base address and fallbackPath
// ("/GetBusinessEntityInfo.aspx?" and "/cfd/GetBusinessEntityInfo.asp?", for example).
std::string accountServicePage(std::string_view normalPath, std::string_view fallbackPath);

// Raised, before any request, for an address of the service that is not https://: the
// clerk's sentence, naming the address and what to do.
class InsecureAccountService : public automation::AutomationError {
public:
    explicit InsecureAccountService(const std::string& address);
};

// One form POST of the address, with `body` (form-encoded fields, "" for none: the page's
// query then is the whole request); the response text. Raises when the request cannot be made
// (no address configured, no connection, a time-out, a refused certificate, an address that is
// not https://) and when the service answers with an HTTP error status (its description says
// which).
std::string postForm(const std::string& address, std::string_view body = {});

}  // namespace cfdi
