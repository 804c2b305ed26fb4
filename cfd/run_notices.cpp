#include "cfd/run_notices.h"

#include <algorithm>
#include <string>

#include "core/component.h"
#include "core/selection.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/ui/message_box.h"

namespace cfd {

namespace {

thread_local RunNotices* current = nullptr;

constexpr const char* RunTitle = "Facturación electrónica";

std::string ids(const std::vector<std::int32_t>& documents) {
    return (documents.size() == 1 ? "el documento ID " : "los documentos ID ") + documentList(documents);
}

void tell(Notice kind, const std::vector<std::int32_t>& documents, const std::string& detail) {
    switch (kind) {
    case Notice::HeldByAnotherRun:
        // What held the documents may be another desk's run of them, or another company's upload
        // holding the server: neither is told as the other.
        return ui::inform("Otro envío a facturación electrónica, de esta o de otra empresa, estaba en curso al mismo "
                          "tiempo: " + ids(documents) +
                              (documents.size() == 1 ? ", que no se procesó" : ", que no se procesaron") +
                              " en esta ocasión. Vuelva a intentarlo cuando termine.",
                          RunTitle);
    case Notice::ProcessedAlready: {
        const std::string text = documents.size() == 1
                                     ? "Esta factura (ID" + std::to_string(documents.front()) +
                                           ") ya ha sido procesada y no puede volverse a procesar"
                                     : "Ya procesadas por otro usuario, no pueden volverse a procesar: " +
                                           ids(documents) + ". Su estado se tomó del servidor de facturación electrónica.";
        ui::messageBox(text, ui::Buttons::OK, ui::Icon::Information, "Advertencia");
        return;
    }
    case Notice::StatusNotRecorded:
        return ui::inform("El servidor de facturación electrónica ya tiene " + ids(documents) +
                              ", pero otro proceso tenía ocupada esta base de datos y " +
                              (documents.size() == 1 ? "su estado no se pudo anotar aquí. La siguiente actualización "
                                                       "lo tomará del servidor."
                                                     : "sus estados no se pudieron anotar aquí. La siguiente "
                                                       "actualización los tomará del servidor."),
                          RunTitle);
    case Notice::FilesNotBroughtIn:
        return ui::inform((documents.size() == 1 ? "El documento " + documentList(documents) + " ya fue emitido"
                                                 : "Los documentos " + documentList(documents) + " ya fueron emitidos") +
                              " en el servidor de CFD, pero no se pudieron traer sus archivos de timbre; se volverá a "
                              "intentar en la siguiente actualización. " +
                              detail,
                          "SetCFDStatus");
    case Notice::OutcomeUnknown:
        return ui::inform("No se sabe si el servidor de facturación electrónica recibió " +
                              unknownOutcomeDocuments(documents) + ": " + automation::asSentence(detail) + " El siguiente envío lo" +
                              (documents.size() == 1 ? "" : "s") + " comprobará.",
                          core::componentName());
    case Notice::StampedAsCfdi:
        if (documents.size() == 1)
            return ui::inform("El documento ID " + documentList(documents) +
                                  " ya está timbrado como CFDI (tiene folio fiscal): el registro anterior que el "
                                  "servidor de facturación electrónica tiene de él no se toma en cuenta, y el documento "
                                  "no se modifica ni se vuelve a enviar.",
                              RunTitle);
        return ui::inform("Los documentos ID " + documentList(documents) +
                              " ya están timbrados como CFDI (tienen folio fiscal): los registros anteriores que el "
                              "servidor de facturación electrónica tiene de ellos no se toman en cuenta, y los "
                              "documentos no se modifican ni se vuelven a enviar.",
                          RunTitle);
    }
}

}  // namespace

std::string documentList(const std::vector<std::int32_t>& documents) { return core::keyList(documents); }

RunNotices::RunNotices() : outer_(current) { current = this; }

RunNotices::~RunNotices() {
    current = outer_;
    try {
        for (const auto& [kind, documents] : documents_) {
            if (documents.empty()) continue;
            if (outer_) {
                for (const std::int32_t id : documents) note(kind, id, details_[kind]);
            } else {
                tell(kind, documents, details_[kind]);
            }
        }
    } catch (...) {
        // A presenter that fails while the call ends has nothing more to show.
    }
}

void note(Notice kind, std::int32_t documentId, const std::string& detail) {
    if (!current) return tell(kind, {documentId}, detail);
    if (!current->details_.contains(kind)) current->details_[kind] = detail;
    auto& documents = current->documents_[kind];
    if (std::find(documents.begin(), documents.end(), documentId) == documents.end()) documents.push_back(documentId);
}

std::vector<std::int32_t> takeNoted(Notice kind) {
    std::vector<std::int32_t> taken;
    for (RunNotices* notices = current; notices; notices = notices->outer_) {
        auto& documents = notices->documents_[kind];
        taken.insert(taken.end(), documents.begin(), documents.end());
        documents.clear();
    }
    return taken;
}

std::string unknownOutcomeDocuments(const std::vector<std::int32_t>& documents) {
    return (documents.size() == 1 ? "el documento (ID" : "los documentos (ID") + documentList(documents) + ")";
}

void noteRecorded(std::int32_t documentId) {
    for (RunNotices* notices = current; notices; notices = notices->outer_) {
        auto& documents = notices->documents_[Notice::StatusNotRecorded];
        std::erase(documents, documentId);
    }
}

bool isLockedByAnother(const std::exception& failure) {
    return automation::failureKind(failure) == automation::FailureKind::DatabaseBusy;
}

}  // namespace cfd
