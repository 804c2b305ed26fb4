#include "cfdi/run/pac_clients.h"

#include <array>
#include <string>

#include "cfdi/account_settings.h"
#include "cfdi/document_files.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/mysuite/client.h"
#include "cfdi/pac/sf/client.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/thread_state.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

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

// The account of the PAC a request about a document goes back to (the one that stamped it, or
// that an earlier request went to); the run's own when it is that PAC's already. Nothing goes
// out under another account: when it cannot be loaded, the reason, for the caller to tell.
std::optional<std::string> accountMissing(const model::Document& document, std::int32_t pac, const char* request) {
    if (serviceAccount().pac == pac) return std::nullopt;
    std::int16_t loaded = static_cast<std::int16_t>(pac);
    if (loadPacAccount(loaded)) return std::nullopt;
    return "No se pudo obtener la cuenta de " + std::string(pac::pacName(pac)) + ", el PAC del documento " +
           std::to_string(document.DocumentID) + "; " + request;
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
    // An earlier request of the document goes back to the PAC it went to.
    const auto record = pac::readStampRecord(document);
    const std::int32_t pac = record ? record->pac : serviceAccount().pac;
    pac::PacClient* client = pacClient(pac);
    if (!client) return pac::NotDone;
    const RunAccountKept runAccount;
    if (const auto missing = accountMissing(document, pac, "la solicitud pendiente no se envió de nuevo.")) {
        document.CFDStatusID = -1;
        document.RespuestaError = *missing;
        ui::messageBox(*missing, ui::Buttons::OK, ui::Icon::Information, "Error al momento de timbrar");
        return pac::NotDone;
    }
    return client->stamp(document);
}

std::optional<std::int16_t> cancelDocument(model::Document& document) {
    const std::int32_t pac = documentOrAccountPac(document);
    pac::PacClient* client = pacClient(pac);
    if (!client) return std::nullopt;
    // A stamp-only document never goes out to be cancelled: its client says so.
    if (pac == 3) return client->cancel(document);
    const RunAccountKept runAccount;
    if (const auto missing =
            accountMissing(document, pac, "la cancelación no se envió y el documento queda como estaba.")) {
        document.RespuestaError = *missing;
        ui::messageBox(*missing, ui::Buttons::OK, ui::Icon::Information, "Error al momento de cancelar");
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
    if (const auto missing = accountMissing(document, document.PAC, "el archivo no se pidió."))
        automation::raise(automation::errors::ObjectError, *missing);
    client->fetchFile(extension, file, document);
}

bool lacksIssuedStamp(const model::Document& document) {
    // Only the full service's lookup stores what identifies a document before its stamp.
    return document.PAC == 1 && model::isStamped(document) && document.RespuestaCFDIFolioFiscal.empty();
}

bool completeIssuedStamp(model::Document& document) {
    if (!lacksIssuedStamp(document)) return false;
    pac::PacClient* client = pacClient(document.PAC);
    if (!client) return false;
    const RunAccountKept runAccount;
    if (const auto missing = accountMissing(document, document.PAC, "su timbre no se pidió.")) {
        ui::messageBox(*missing, ui::Buttons::OK, ui::Icon::Information, "Error al momento de verificar");
        return false;
    }
    return client->completeIssuedStamp(document);
}

PacAccountLoader& pacAccountLoader() {
    static PacAccountLoader loader = getBusinessEntityInfo;
    return loader;
}

bool loadPacAccount(std::int16_t& pac) { return pacAccountLoader()(pac); }

}  // namespace cfdi::run
