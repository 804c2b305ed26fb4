#pragma once
// One POST of a request envelope to the service, with the headers the service expects.

#include <string>

namespace cfdi::pac::sf {

// The answer body whatever the HTTP status; raises the transport error when there is no answer.
std::string postEnvelope(const std::string& endpoint, const std::string& soapAction, const std::string& envelope);

// The account of the thread's account settings, as the stamp and cancel requests carry it.
struct Account;
Account threadAccount();
// Makes the Solución Factible account of the current mode the thread's PAC account, and gives it.
Account useModeAccount();

}  // namespace cfdi::pac::sf
