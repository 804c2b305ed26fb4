#include "cfdi/run/pac_dispatch.h"

#include <string>

#include "cfdi/operations.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"

namespace cfdi::run {

namespace {

std::int16_t call(const PacClient& client, const char* name, model::Document& document) {
    return callPacClient(client, name, document);
}

std::int32_t documentOrAccountPac(const model::Document& document) {
    return document.PAC >= 1 ? document.PAC : serviceAccount().pac;
}

}  // namespace

std::int16_t callPacClient(const PacClient& client, const char* name, model::Document& document) {
    if (!client)
        throw automation::AutomationError(OperationNotAvailable,
                                          std::string("La operación ") + name + " no está disponible");
    return client(document);
}

PacClients& pacClients() {
    static PacClients clients;
    return clients;
}

void resetPacClients() { pacClients() = PacClients{}; }

std::int16_t verifyDocument(model::Document& document) {
    if (documentOrAccountPac(document) == 1) return call(pacClients().mySuiteVerificar, "MySuiteVerificar", document);
    return 0;
}

std::int16_t stampDocument(model::Document& document) {
    switch (serviceAccount().pac) {
        case 1: return call(pacClients().mySuiteTimbrar, "MySuiteTimbrar", document);
        case 2: return call(pacClients().sfTimbrar, "SFTimbrar", document);
        case 3: return call(pacClients().mySuiteSoloTimbrar, "MySuiteSoloTimbrar", document);
        default: return 0;
    }
}

std::optional<std::int16_t> cancelDocument(model::Document& document) {
    switch (documentOrAccountPac(document)) {
        case 1: return call(pacClients().mySuiteCancelar, "MySuiteCancelar", document);
        case 2:
        case 3: return call(pacClients().sfCancelar, "SFCancelar", document);
        default: return std::nullopt;
    }
}

}  // namespace cfdi::run
