// Registers the stand-ins of the outside components: the signing component, created by its
// class identifier, and the maker's mail component, created by its program identifier.
#include <string>

#include "platform/automation/registry.h"
#include "platform/crypto/digital_seal_signer.h"
#include "platform/mail/mail_component.h"

namespace {

automation::ServerModule& module() {
    static automation::ServerModule m(
        "OutsideComponents",
        {{"DigitalSealSigner", std::string(crypto::DigitalSealSignerClassId), true, crypto::createDigitalSealSigner},
         {std::string(mail::MailComponentProgId), "", true, mail::createMailComponent}});
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
