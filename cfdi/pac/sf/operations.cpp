#include "cfdi/pac/sf/operations.h"

#include "cfdi/operations.h"
#include "cfdi/pac/sf/client.h"
#include "platform/automation/error.h"

namespace cfdi::pac::sf {

namespace {

constexpr std::size_t IssuerTexts = 10;

automation::Variant requestManifest(automation::Args& args) {
    if (args.count() < IssuerTexts)
        automation::raise(automation::errors::ObjectError, "SFSolicitarManifiesto espera diez argumentos");
    auto text = [&](std::size_t i) { return args[i].textOr(""); };
    const ManifestIssuer issuer{text(0), text(1), text(2), text(3), text(4),
                                text(5), text(6), text(7), text(8), text(9)};
    return automation::Variant(sfSolicitarManifiesto(issuer));
}

}  // namespace

void provideOperations() {
    provideOperation(hooks::SFSolicitarManifiesto, requestManifest);
    provideOperation(hooks::SFRegistrarManifiesto,
                     [](automation::Args&) { return automation::Variant(sfRegistrarManifiesto()); });
}

}  // namespace cfdi::pac::sf
