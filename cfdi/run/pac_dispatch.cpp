/*
 * Holds one table of PAC clients as replaceable functions and routes each request to a slot by PAC
 * number: lookups to PAC 1 only, stamps by the account's PAC, and cancellations by the document's
 * PAC, falling back to the account's. Every call goes through callPacClient, which raises
 * OperationNotAvailable for an empty slot. A Solución Factible cancellation first loads that PAC's
 * account through the swappable loader. resetPacClients empties every slot and restores the
 * default loader.
 */
#include "cfdi/run/pac_dispatch.h"

#include <string>

#include "cfdi/account_settings.h"
#include "cfdi/operations.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

std::int16_t call(const PacClient& client, const char* name, model::Document& document) {
    return callPacClient(client, name, document);
}

// A PAC of 0 or below counts as unset: for example, PAC 0 with an account on PAC 2 gives 2.
std::int32_t documentOrAccountPac(const model::Document& document) {
    return document.PAC >= 1 ? document.PAC : serviceAccount().pac;
}

// The stamp-only service has no cancellation of its own, and no other PAC can cancel what it
// stamped: the document is left as it was.
std::int16_t refuseStampOnlyCancellation(const model::Document& document) {
    ui::messageBox("El documento " + std::to_string(document.DocumentID) +
                       " fue timbrado con el servicio de solo timbrado de MySuite y debe cancelarse a través de ese "
                       "PAC; no se envió a Solución Factible.",
                   ui::Buttons::OK, ui::Icon::Information, "Error al momento de cancelar");
    // Returns 0 (not done) with the document's statuses untouched, so nothing records a failed
    // cancellation for it.
    return 0;
}

// Solución Factible's own account, when the run's account is another PAC's.
bool sfAccountLoaded(model::Document& document) {
    if (serviceAccount().pac == 2) return true;
    std::int16_t pac = 2;
    if (loadPacAccount(pac)) return true;
    // Marks the cancellation as failed with its reason; cancelDocument then returns 0 without
    // calling the client.
    document.CFDStatusCancelledID = -1;
    document.RespuestaError = "No se pudo obtener la cuenta de Solución Factible para cancelar el documento";
    return false;
}

}  // namespace

std::int16_t callPacClient(const PacClient& client, const char* name, model::Document& document) {
    // Checked first, because calling an empty std::function would throw std::bad_function_call
    // instead of the named error.
    if (!client)
        throw automation::AutomationError(OperationNotAvailable,
                                          std::string("La operación ") + name + " no está disponible");
    return client(document);
}

PacClients& pacClients() {
    static PacClients clients;
    return clients;
}

void resetPacClients() {
    pacClients() = PacClients{};
    pacAccountLoader() = getBusinessEntityInfo;
}

std::int16_t verifyDocument(model::Document& document) {
    // Any other PAC has no lookup here: 0 means not found, and outcomeOf goes on to stamp.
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
    const std::int32_t pac = documentOrAccountPac(document);
    if (pac == 3) return refuseStampOnlyCancellation(document);
    // Declared before the switch so it outlives both the account load and the client call.
    RunAccountKept runAccount;
    switch (pac) {
        case 1: return call(pacClients().mySuiteCancelar, "MySuiteCancelar", document);
        case 2:
            if (!sfAccountLoaded(document)) return std::int16_t{0};
            return call(pacClients().sfCancelar, "SFCancelar", document);
        // PAC 3 returned earlier, so this is any number outside 1–3; outcomeOf turns it into 0.
        default: return std::nullopt;
    }
}

PacAccountLoader& pacAccountLoader() {
    static PacAccountLoader loader = getBusinessEntityInfo;
    return loader;
}

bool loadPacAccount(std::int16_t& pac) { return pacAccountLoader()(pac); }

}  // namespace cfdi::run
