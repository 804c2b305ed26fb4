#pragma once
// One POST of a request envelope to the service, with the headers the service expects.

#include <string>

namespace cfdi::pac::sf {

// Posts over verified HTTPS only (the requests carry secrets): an address that is not https://
// is refused before anything is sent. Gives the answer body, a SOAP fault included whatever its
// HTTP status; raises a transport failure and an HTTP error status without a SOAP fault.
std::string postEnvelope(const std::string& endpoint, const std::string& soapAction, const std::string& envelope);

// The account of the thread's account settings, as the stamp and cancel requests carry it.
struct Account;
Account threadAccount();
// Makes the Solución Factible account of the current mode the thread's PAC account, and gives it.
Account useModeAccount();

}  // namespace cfdi::pac::sf
