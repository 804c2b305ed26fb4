#pragma once
// The one exchange with MySuite's web service (the SOAP operation RequestTransaction), for every
// request either component makes of it. Each request carries the account's requestor identifier,
// which is the account's credential, with the issuer's RFC, and a stamp request the issuer's
// certificate as well: it goes over verified HTTPS only. An address that is not https:// is
// refused before any connection is made, and a redirect may not take the request elsewhere.

#include <string>

#include "platform/http/request.h"

namespace core {

struct MySuiteRequest {
    std::string url;
    std::string serviceNamespace;  // the SOAPAction is this followed by "/RequestTransaction"
    std::string body;              // the serialized SOAP envelope
    // Also the non-standard header "Content_Length" (the number of characters, after a blank)
    // that the CFDI service has always been sent.
    bool lengthHeader = false;
    http::Timeouts timeouts = {};
};

// Posts the request and gives the answer's text, a SOAP fault included whatever its HTTP status.
// Raises an AutomationError for an address that is not https:// (nothing is sent; the
// description says so in Spanish), for a transport failure, and for an HTTP error status without
// a SOAP fault (a proxy's or a server's error page is no answer).
std::string exchangeWithMySuite(const MySuiteRequest& request);

}  // namespace core
