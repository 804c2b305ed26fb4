#include "cfdi/run/pac_clients.h"

#include <array>
#include <string>

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/thread_state.h"

namespace cfdi::run {

namespace {

using Clients = std::array<std::shared_ptr<pac::PacClient>, 3>;

Clients ownClients() {
    return {std::make_shared<pac::mysuite::MySuiteFullService>(), std::make_shared<pac::sf::SolucionFactible>(),
            std::make_shared<pac::mysuite::MySuiteStampOnly>()};
}

Clients& clients() {
    static Clients held = ownClients();
    return held;
}

std::int32_t documentOrAccountPac(const model::Document& document) {
    return document.PAC >= 1 ? document.PAC : serviceAccount().pac;
}

// The account of the PAC that stamped the document, for a request that goes back to it; the
// run's own when it is that PAC's already.
bool stampingPacAccountLoaded(std::int32_t pac) {
    if (serviceAccount().pac == pac) return true;
    std::int16_t loaded = static_cast<std::int16_t>(pac);
    return loadPacAccount(loaded);
}

}  // namespace

pac::PacClient* pacClient(std::int32_t pac) {
    if (pac < 1 || pac > 3) return nullptr;
    return clients()[pac - 1].get();
}

void setPacClient(std::int32_t pac, std::shared_ptr<pac::PacClient> client) { clients().at(pac - 1) = std::move(client); }

void resetPacClients() {
    clients() = ownClients();
    pacAccountLoader() = getBusinessEntityInfo;
}

std::int16_t verifyDocument(model::Document& document) {
    pac::PacClient* client = pacClient(documentOrAccountPac(document));
    return client ? client->lookUp(document) : pac::NotDone;
}

std::int16_t stampDocument(model::Document& document) {
    pac::PacClient* client = pacClient(serviceAccount().pac);
    return client ? client->stamp(document) : pac::NotDone;
}

std::optional<std::int16_t> cancelDocument(model::Document& document) {
    const std::int32_t pac = documentOrAccountPac(document);
    pac::PacClient* client = pacClient(pac);
    if (!client) return std::nullopt;
    // A stamp-only document never goes out to be cancelled: its client says so.
    if (pac == 3) return client->cancel(document);
    const RunAccountKept runAccount;
    if (!stampingPacAccountLoaded(pac) && pac == 2) {
        document.CFDStatusCancelledID = -1;
        document.RespuestaError = "No se pudo obtener la cuenta de Solución Factible para cancelar el documento";
        return pac::NotDone;
    }
    return client->cancel(document);
}

void fetchDocumentFile(const std::string& extension, model::Document& document) {
    pac::PacClient* client = pacClient(document.PAC);
    if (!client) return;
    // Named as the run names its files, asked for with the account of the PAC that stamped it.
    const std::string file = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, extension);
    const RunAccountKept runAccount;
    stampingPacAccountLoaded(document.PAC);
    client->fetchFile(extension, file, document);
}

PacAccountLoader& pacAccountLoader() {
    static PacAccountLoader loader = getBusinessEntityInfo;
    return loader;
}

bool loadPacAccount(std::int16_t& pac) { return pacAccountLoader()(pac); }

}  // namespace cfdi::run
