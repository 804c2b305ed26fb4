#include "cfdi/run/other_desks.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>

#include "cfdi/document_files.h"
#include "cfdi/model/collections.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/run/waiting_stamps.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"

namespace cfdi::run {

namespace {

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
        if (core::isHostOutOfReach(failure)) throw;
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

void LeftToOtherDesks::addToSettle(const model::Document& document) {
    // The record was read a moment ago to leave the document; read again, it gives the time.
    std::optional<pac::StampRecord> record;
    try {
        record = pac::readStampRecord(document);
    } catch (const std::exception& failure) {
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
    const auto until = record ? pac::issuableUntil(*record) : std::nullopt;
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    toSettle_.push_back({document.DocumentID, record ? record->requestedOn : std::string(), until.value_or(now)});
}

void LeftToOtherDesks::add(const model::Document& document, const DocumentClaim& claim) {
    if (claim.state() == DocumentClaim::State::InProgressElsewhere) {
        std::optional<pac::ClaimHolder> holder;
        try {
            holder = pac::stampRecordHolder(pac::stampRecordFile(document));
        } catch (const std::exception& failure) {
            if (core::isHostOutOfReach(failure)) throw;
            core::logSkippedFailure("SolicitudTimbre", failure);
        }
        inProgress_.push_back({document.DocumentID, holder ? holder->machine : std::string(), holder ? holder->lapsesAt : 0});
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
        double lapsesAt = 0;
        for (const InProgress& p : inProgress_) lapsesAt = std::max(lapsesAt, p.lapsesAt);
        const auto station = [](const InProgress& p) {
            return p.machine.empty() ? std::string("otra estación") : "otra estación (equipo «" + p.machine + "»)";
        };
        if (inProgress_.size() == 1)
            text += "El documento " + std::to_string(inProgress_[0].id) + " lo está timbrando " + station(inProgress_[0]) +
                    "; no se envió al PAC desde esta.";
        else {
            text += "Estos documentos los está timbrando otra estación y no se enviaron al PAC desde esta:\r\n";
            for (const InProgress& p : inProgress_)
                text += "- Documento " + std::to_string(p.id) + ", " + station(p) + "\r\n";
        }
        // What is known is that the other desk held the document a moment ago, not that it stores
        // a stamp: it may have ended since.
        text += std::string(inProgress_.size() == 1 ? " " : "") +
                "Si esa estación termina de timbrarlo, queda guardado desde allá. Si no queda timbrado, vuelva a "
                "timbrarlo desde esta" +
                (lapsesAt > 0 ? " después de las " + pac::clockTextOf(lapsesAt) : std::string(" en unos minutos")) +
                ": si para entonces esa estación dejó de trabajar en él, se timbrará desde esta.\r\n";
    }
    if (!toSettle_.empty()) {
        if (!text.empty()) text += "\r\n";
        double until = 0;
        for (const ToSettle& t : toSettle_) until = std::max(until, t.until);
        if (toSettle_.size() == 1)
            text += "El documento " + std::to_string(toSettle_[0].id) + " se envió a MySuite el " + toSettle_[0].sentOn +
                    " y la respuesta no llegó; MySuite todavía no lo tiene emitido, pero aún puede emitirlo. No se "
                    "envió de nuevo, para que no quede emitido dos veces. Vuelva a timbrarlo después de las " +
                    pac::clockTextOf(until) + ": entonces se guardará lo que MySuite haya emitido, o se enviará si no emitió "
                    "nada.\r\n";
        else {
            text += "Estos documentos se enviaron a MySuite y las respuestas no llegaron; MySuite todavía no los tiene "
                    "emitidos, pero aún puede emitirlos. No se enviaron de nuevo, para que no queden emitidos dos "
                    "veces:\r\n";
            for (const ToSettle& t : toSettle_)
                text += "- Documento " + std::to_string(t.id) + ", enviado el " + t.sentOn + "\r\n";
            text += "Vuelva a timbrarlos después de las " + pac::clockTextOf(until) +
                    ": entonces se guardará lo que MySuite haya emitido, o se enviarán los que no emitió.\r\n";
        }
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
