#include "cfdi/run/other_desks.h"

#include <exception>
#include <filesystem>

#include "cfdi/document_files.h"
#include "cfdi/model/collections.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/run/waiting_stamps.h"
#include "cfdi/thread_state.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

std::string idList(const std::vector<std::int32_t>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
    return text;
}

// Whether the desk that stamped the document is alive and still finishing it: it holds the
// document's record. A record it left behind holds the stored stamp of a desk that ended before
// the files: they are written here from it. No record: that desk wrote them (or a later Timbrar
// of the document completes them).
bool filesWrittenThere(const model::Document& document) {
    const auto file = pac::stampRecordFile(document);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    if (pac::stampRecordHeldElsewhere(file)) return true;
    try {
        const auto stamped = reloaded(document.DocumentTypeID, document.DocumentID);
        if (stamped) writeFilesOfStoredStamp(*stamped);
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SolicitudTimbre", failure);
        ui::messageBox("El documento " + std::to_string(document.DocumentID) +
                           " se timbró desde otra estación, que terminó antes de escribir sus archivos, y no pudieron "
                           "escribirse desde esta: " +
                           automation::asSentence(automation::clerkWords(failure)) +
                           " Se intentará de nuevo la próxima vez.",
                       ui::Buttons::OK, ui::Icon::Information, "Archivos del documento");
    }
    return false;
}

}  // namespace

std::shared_ptr<model::Document> reloaded(std::int32_t documentTypeId, std::int32_t documentId) {
    auto documents = std::make_shared<model::Documents>();
    documents->load(static_cast<std::int16_t>(documentTypeId),
                    automation::Variant(std::to_string(hostDocumentId(documentId))),
                    automation::Variant(hostContext().dataStructureVersion), false);
    for (const auto& d : documents->records())
        if (d->DocumentID == documentId) return d;
    return nullptr;
}

void LeftToOtherDesks::add(const model::Document& document, const DocumentClaim& claim) {
    if (claim.state() == DocumentClaim::State::InProgressElsewhere) {
        inProgress_.push_back(document.DocumentID);
        return;
    }
    stamped_.push_back({document.DocumentID, claim.storedUuid(), claim.storedNumber(), filesWrittenThere(document)});
}

void LeftToOtherDesks::tell() const {
    if (empty()) return;
    std::string text;
    if (stamped_.size() == 1) {
        text = "El documento " + std::to_string(stamped_[0].id) + " ya se timbró desde otra estación" +
               stamped_[0].identity() + "; no se envió de nuevo al PAC." +
               (stamped_[0].filesThere ? " Sus archivos los escribe esa estación." : "") + "\r\n";
    } else if (!stamped_.empty()) {
        text = "Estos documentos ya se timbraron desde otra estación y no se enviaron de nuevo al PAC:\r\n";
        for (const Stamped& s : stamped_)
            text += "- Documento " + std::to_string(s.id) + s.identity() +
                    (s.filesThere ? "; sus archivos los escribe esa estación" : "") + "\r\n";
    }
    if (!inProgress_.empty()) {
        if (!text.empty()) text += "\r\n";
        text += inProgress_.size() == 1
                    ? "El documento " + idList(inProgress_) +
                          " se está timbrando desde otra estación; no se envió al PAC desde esta. Esa estación guarda "
                          "su timbre; vuelva a timbrarlo desde esta solo si allá no quedó timbrado.\r\n"
                    : "Los documentos " + idList(inProgress_) +
                          " se están timbrando desde otra estación; no se enviaron al PAC desde esta. Esa estación "
                          "guarda sus timbres; vuelva a timbrar desde esta solo los que allá no queden timbrados.\r\n";
    }
    if (!toSettle_.empty()) {
        if (!text.empty()) text += "\r\n";
        text += toSettle_.size() == 1
                    ? "El documento " + idList(toSettle_) +
                          " se envió a MySuite desde una estación que terminó antes de recibir la respuesta; no se "
                          "envió de nuevo desde esta. El próximo Timbrar, dentro de un minuto o algo más, lo resolverá "
                          "con lo que MySuite haya emitido.\r\n"
                    : "Los documentos " + idList(toSettle_) +
                          " se enviaron a MySuite desde una estación que terminó antes de recibir las respuestas; no "
                          "se enviaron de nuevo desde esta. El próximo Timbrar, dentro de un minuto o algo más, los "
                          "resolverá con lo que MySuite haya emitido.\r\n";
    }
    while (text.ends_with("\r\n")) text.resize(text.size() - 2);
    ui::messageBox(text, ui::Buttons::OK, ui::Icon::Information, "Procesando CFDI");
}

std::string LeftToOtherDesks::Stamped::identity() const {
    if (uuid.empty() && number.empty()) return {};
    std::string text = " (";
    if (!uuid.empty()) text += "UUID " + uuid;
    if (!uuid.empty() && !number.empty()) text += ", ";
    if (!number.empty()) text += "número " + number;
    return text + ")";
}

}  // namespace cfdi::run
