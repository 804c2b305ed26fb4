#pragma once
// The account of the business entity at the maker's CFDI account service: which PAC stamps for
// it, the PAC credentials, test mode, the recipients of error reports, the lowest product
// versions still served and a message the maker may push to the user. Fetched into the
// thread's ServiceAccount before every run (and before a cancellation or a file fetch through
// MySuite); the messages of these routines are shown whatever ShowMsg says.

#include <cstdint>
#include <string>

#include "cfdi/thread_state.h"

namespace cfdi {

// Asks the account service for the entity's settings and applies them. PAC 0 asks for the
// account's own PAC, which is written back; 1 to 3 completes the credentials for that PAC; in
// test mode the user chooses the PAC, which is written back too. The primary address is tried
// once, then the fallback address once (UseFallbackServer then stays set). False, after a
// message, when no answer came, when the answer cannot be read (the pairs before the fault stay
// applied) or when the calling product's version is below the service's minimum.
bool getBusinessEntityInfo(std::int16_t& pac);

// The account's mode (test or production) for the operations outside a run whose address and
// account follow it (the manifest): the host's setting "CFDITestMode" in the layout's own
// settings table ("1" test, any other text production); else the mode an answer of the service
// already gave on this thread; else the mode alone from the account service, nothing else of its
// answer applied (the host's RFC stays the issuer's). False, after a message that says the mode could not be learned, why (the
// service not answering, or not knowing the account) and where it can be set.
bool settleAccountMode();

// The same behind the progress window, which stays open for the run when the settings were
// applied and the run was not cancelled (true), and is unloaded otherwise (false). An
// unexpected failure is shown under "Obteniendo variables globales" and gives false.
bool connectToCFDIServer(std::int16_t& pac);

// Work with the account of a document's own PAC (a cancellation, a file fetched from the PAC
// that stamped it) puts the run's account, and the RFC that a stamp-only account puts in the
// host context, back in place when it ends, so that the next document goes out as the run's.
class RunAccountKept {
public:
    RunAccountKept() : account_(serviceAccount()), rfc_(hostContext().rfc) {}
    ~RunAccountKept() {
        serviceAccount() = account_;
        hostContext().rfc = rfc_;
    }
    RunAccountKept(const RunAccountKept&) = delete;
    RunAccountKept& operator=(const RunAccountKept&) = delete;

private:
    ServiceAccount account_;
    std::string rfc_;
};

// Before a run in the older layout: the setting "CFDIVigenciaCertificado" is the expiry date of
// the issuer's signing certificate. Expired: a message and false. Expiring within 30 days: a
// reminder and true. A setting that is not a date raises.
bool checkCertificateExpiry();

// The comparable number of a version text of three dot-separated numbers ("2.5.13" gives
// 2005013: each part written with at least three digits). The argument is consumed: it holds
// the text after the first "." afterwards. Raises for a text without two "." and for parts
// that are not numbers.
std::int32_t versionNumber(std::string& version);

}  // namespace cfdi
