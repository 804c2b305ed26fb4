#include "cfdi/entry_operations.h"

#include <memory>

#include "cfd/files/dialogs/error_dialog.h"
#include "cfdi/account_settings.h"
#include "cfdi/after_run.h"
#include "cfdi/document_files.h"
#include "cfdi/document_kinds.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/document.h"
#include "cfdi/operations.h"
#include "cfdi/request_checks.h"
#include "cfdi/thread_state.h"
#include "core/selection.h"
#include "platform/automation/error.h"
#include "platform/runtime/date.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

namespace cfdi {

namespace {

using automation::Variant;

constexpr std::int16_t Stamped = 3;
constexpr std::int16_t Failed = -1;

// A new collection filled with the selected documents of the current kind, each asking the
// account service for its id when it has none. The loader shows its own failures.
std::shared_ptr<model::Documents> loadSelection() {
    const HostContext& host = hostContext();
    auto documents = std::make_shared<model::Documents>();
    documents->load(Variant(host.documentTypeId).toInt(), Variant(host.allIds), Variant(host.dataStructureVersion),
                    true);
    return documents;
}

void processDocuments(const std::shared_ptr<model::Documents>& documents) {
    runOperation(hooks::ProcessDocuments, {Variant(documents)});
}

// "<list without its last character>" after an introduction and a line break.
void reportList(const std::string& introduction, std::string list, const std::string& title) {
    if (list.empty()) return;
    list.pop_back();
    ui::messageBox(introduction + "\r\n" + list, ui::Buttons::OK, ui::Icon::Information, title);
}

std::string cancellationSummary(int toCancel) {
    if (toCancel == 0) return "No hay documentos por cancelar.";
    if (toCancel == 1) return "Solo se cancelaran 1 documento que fue timbrado y que no fue ya cancelado todavia.";
    return "Solo se cancelaran " + std::to_string(toCancel) +
           " documentos que fueron timbrados y que no fueron ya cancelados todavia.";
}

// What one call changes of the thread's state for its own run (the kind turned into donation
// receipts by the request checks, the selection narrowed to the documents to cancel, the RFC an
// account of the service puts in the host's place, the Cancel button's mark) is put back when the
// call ends, whichever way it ends, so that the next call on the thread starts from what the host
// set: a manifest registered after a stamping run goes out under the host's own RFC.
class CallValuesKept {
public:
    CallValuesKept()
        : documentTypeId_(hostContext().documentTypeId), allIds_(hostContext().allIds), rfc_(hostContext().rfc) {}
    ~CallValuesKept() {
        hostContext().documentTypeId = documentTypeId_;
        hostContext().allIds = allIds_;
        hostContext().rfc = rfc_;
        threadState().runCancelled = false;
    }
    CallValuesKept(const CallValuesKept&) = delete;
    CallValuesKept& operator=(const CallValuesKept&) = delete;

private:
    std::int32_t documentTypeId_;
    std::string allIds_;
    std::string rfc_;
};

void showError(const std::exception& e, const char* title) {
    const auto* automationError = dynamic_cast<const automation::AutomationError*>(&e);
    ui::messageBox(automationError ? automationError->description() : std::string(e.what()), ui::Buttons::OK,
                   ui::Icon::Information, title);
}

}  // namespace

void timbrar() {
    const CallValuesKept kept;
    if (!validateRequest(Request::Stamping)) return;
    if (!checkCertificateExpiry()) return;
    loadAfterProcessOptions();
    auto documents = loadSelection();
    processDocuments(documents);
    documents->clear();
}

void cancelarYTimbrar() {
    const CallValuesKept kept;
    if (!validateRequest(Request::Stamping)) return;
    if (!checkCertificateExpiry()) return;
    auto documents = loadSelection();

    HostContext& host = hostContext();
    host.allIds.clear();
    int toCancel = 0, notStamped = 0, alreadyCancelled = 0;
    for (const auto& document : documents->records()) {
        if (document->CFDStatusID == Stamped && document->CFDStatusCancelledID != Stamped) {
            if (document->CancelledOn.isEmptyOrNull()) {
                document->RespuestaDateCancelled = runtime::now();
                document->CancelledOn = Variant(document->RespuestaDateCancelled);
                document->save();
            }
            // AllIDs holds host ids, whatever offset the model's ids carry.
            host.allIds += std::to_string(hostDocumentId(document->DocumentID)) + ", ";
            ++toCancel;
        } else if (document->CFDStatusID != Stamped) {
            ++notStamped;
        } else {
            ++alreadyCancelled;
        }
    }
    if (!host.allIds.empty()) host.allIds.resize(host.allIds.size() - 2);

    const std::string summary = cancellationSummary(toCancel);
    std::string text;
    if (notStamped > 0 && alreadyCancelled > 0)
        text = "Hay documentos que no fueron timbrando y otros que ya fueron cancelados. " + summary;
    else if (notStamped > 0)
        text = "Hay documentos que no fueron timbrando. " + summary;
    else if (alreadyCancelled > 0)
        text = "Hay documentos que ya fueron cancelados y timbrados. " + summary;
    if (!text.empty()) ui::messageBox(text, ui::Buttons::OK, ui::Icon::Information, "Cancelación de CFDI");

    processDocuments(documents);
    documents->clear();
}

void mostrarError() {
    const CallValuesKept kept;
    if (!validateRequest(Request::ErrorDisplay)) return;
    const std::int32_t id = core::parseSelection(hostContext().allIds)->front();
    auto rs = hostConnection()->openRecordset("SELECT * FROM [" + getDocumentTableName() + "] WHERE [" +
                                                  getDocumentKeyField() + "]= " + std::to_string(id),
                                              db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    std::string text;
    if (looseEquals(rs->value("CFDStatusID"), Variant(std::int32_t{Failed})).value_or(false)) {
        text = rs->value("CFDStatusError").textOr("");
    } else if (looseEquals(rs->value("CFDStatusCancelledID"), Variant(std::int32_t{Failed})).value_or(false)) {
        // The newer layout keeps the cancellation error under a shorter name.
        const char* column = rs->hasField("CFDStatusCancelledError") ? "CFDStatusCancelledError" : "CFDStatusCancelError";
        text = rs->value(column).textOr("");
    } else {
        rs->close();
        ui::messageBox("Este documento no tiene mensaje de error asociado", ui::Buttons::OK, ui::Icon::Information,
                       "Mensaje de error");
        return;
    }
    rs->close();
    auto window = ui::defaultInstance<cfd::dialogs::FrmCFDError>();
    window->label("txtmsg").setCaption(text);
    window->show(ui::Modality::Modal);
}

void enviarCFDPorMail() {
    const CallValuesKept kept;
    if (!validateRequest(Request::Mailing)) return;
    auto documents = loadSelection();
    std::string notProcessed, failed;
    for (const auto& document : documents->records()) {
        if (document->CFDStatusID != Stamped)
            notProcessed += std::to_string(document->DocumentID) + ",";
        else if (!document->sendByMail(true))
            failed += std::to_string(document->DocumentID) + ",";
    }
    documents.reset();
    reportList("Algunos documentos no se mandaron por mail porque no estaban procesados con éxito:", notProcessed,
               "Error al preparar mails");
    reportList("Algunos documentos no se pudieron mandar por mail:", failed, "Error al preparar mails");
}

void abrirDocumento(const std::string& fileExtension) {
    const CallValuesKept kept;
    try {
        if (!validateRequest(Request::Opening)) return;
        auto documents = loadSelection();
        std::string notProcessed;
        for (const auto& document : documents->records()) {
            if (document->CFDStatusID != Stamped)
                notProcessed += std::to_string(document->DocumentID) + ",";
            else
                runOperation(hooks::OpenDocumentFile, {Variant(fileExtension), Variant(document)});
        }
        reportList("Algunos documentos no se abrieron porque no estaban procesados con éxito:", notProcessed,
                   "Apertura de documentos");
    } catch (const std::exception& e) {
        showError(e, "Generación de archivo ");
    }
}

bool sfGenerarManifiesto(automation::Args& issuer) {
    const CallValuesKept kept;
    try {
        if (!validateRequest(Request::ManifestRequest)) return false;
        // The account's mode decides the service's address and account.
        if (!settleAccountMode()) return false;
        return runOperation(hooks::SFSolicitarManifiesto, issuer).toBool();
    } catch (const std::exception& e) {
        showError(e, "Generación de archivo ");
    }
    return false;
}

bool sfEnviarManifiesto() {
    const CallValuesKept kept;
    try {
        if (!validateRequest(Request::ManifestRegistration)) return false;
        if (!settleAccountMode()) return false;
        return runOperation(hooks::SFRegistrarManifiesto).toBool();
    } catch (const std::exception& e) {
        showError(e, "Envío de manifiesto");
    }
    return false;
}

void executeFunction(const std::string& functionName) {
    const CallValuesKept kept;
    threadState().runCancelled = false;
    if (functionName == "ProcessCFD") timbrar();
    else if (functionName == "ShowCFDErrorMessage") mostrarError();
    else if (functionName == "SendMail") enviarCFDPorMail();
    else if (functionName == "CreateCFDXML") abrirDocumento("XML");
    else if (functionName == "CreateCFDPDF") abrirDocumento("PDF");
    else if (functionName == "CreateCFDHTML") abrirDocumento("HTML");
    else if (functionName == "CancelarYTimbrar") cancelarYTimbrar();
}

}  // namespace cfdi
