#include "cfdi/run/waiting_stamps.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "cfdi/document_files.h"
#include "cfdi/model/collections.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/pac/stamping.h"
#include "cfdi/run/other_desks.h"
#include "cfdi/run/pac_clients.h"
#include "cfdi/run/save.h"
#include "cfdi/run/stamped_xml_check.h"
#include "cfdi/status_window.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/fs/file_io.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfdi::run {

namespace {

constexpr const char* Title = "Guardando timbre";

// The thread's document kind is the one of the document at hand (its file names, numbering and
// status report follow it), and the run's own again afterwards.
class DocumentKindInPlace {
public:
    explicit DocumentKindInPlace(std::int32_t documentTypeId) : before_(hostContext().documentTypeId) {
        hostContext().documentTypeId = documentTypeId;
    }
    ~DocumentKindInPlace() { hostContext().documentTypeId = before_; }
    DocumentKindInPlace(const DocumentKindInPlace&) = delete;
    DocumentKindInPlace& operator=(const DocumentKindInPlace&) = delete;

private:
    std::int32_t before_;
};

void tell(const std::string& text) { ui::messageBox(text, ui::Buttons::OK, ui::Icon::Critical, Title); }

std::string waitingStampText(const pac::RecordedDocument& recorded, const pac::StampRecord& record) {
    return "El PAC timbró el documento " + std::to_string(recorded.documentId) + " (UUID " +
           (record.uuid.empty() ? std::string("desconocido") : record.uuid) + "); su timbre espera en el registro '" +
           recorded.file.string() + "'";
}

std::shared_ptr<model::Document> inSelection(const std::vector<std::shared_ptr<model::Document>>& selection,
                                             const pac::RecordedDocument& recorded) {
    for (const auto& d : selection)
        if (d->DocumentTypeID == recorded.documentTypeId && d->DocumentID == recorded.documentId) return d;
    return nullptr;
}

bool holdsStoredStamp(const model::Document& document, const pac::StampRecord& record) {
    return !record.answer.empty() && !record.uuid.empty() && record.uuid == document.RespuestaCFDIFolioFiscal;
}

bool stampedXmlInPlace(const model::Document& document) {
    try {
        const std::string xml = getCFDDocumentsFolder() + buildCFDFileName(document.DocumentID, "XML");
        std::error_code ec;
        return std::filesystem::is_regular_file(xml, ec) &&
               isStampedCfdi(fs::readFile(xml), document.RespuestaCFDIFolioFiscal);
    } catch (const std::exception&) {
        return false;
    }
}

// The files step of the stored stamp, from the record. The record goes once the step is done, or
// when it failed after the XML was in place: it holds nothing more. Raises what failed.
void finishStoredStamp(model::Document& document, const pac::StampRecord& record) {
    pac::PacClient* client = pacClient(record.pac);
    if (!client)
        throw automation::AutomationError(automation::errors::ObjectError,
                                          "el PAC " + std::to_string(record.pac) + " del registro no se conoce");
    try {
        client->writeFilesOfStoredStamp(document, record);
    } catch (const std::exception&) {
        if (stampedXmlInPlace(document)) pac::removeStampRecord(record);
        throw;
    }
    pac::removeStampRecord(record);
}

// A document that is stamped already: its record is left over from a process that ended after
// the store, when it holds the stored stamp; any other stamp it holds is a second one the PAC
// gave, which the user has to settle with the PAC.
void settleStampedDocument(model::Document& document, const pac::RecordedDocument& recorded,
                           const pac::StampRecord& record) {
    if (holdsStoredStamp(document, record)) {
        try {
            finishStoredStamp(document, record);
        } catch (const std::exception& failure) {
            // Out of reach: the run stops, the record kept for the next.
            if (core::isHostOutOfReach(failure)) throw;
            core::logSkippedFailure("SolicitudTimbre", failure);
            std::error_code ec;
            const bool kept = std::filesystem::exists(record.file, ec);
            ui::messageBox("El documento " + std::to_string(recorded.documentId) + " está timbrado (UUID " +
                               record.uuid + "), pero sus archivos no se completaron: " +
                               automation::asSentence(automation::clerkWords(failure)) +
                               (kept ? " Su timbre sigue en el registro '" + record.file.string() +
                                           "', del que la próxima ejecución de timbrado o cancelación los escribirá."
                                     : " Se intentará de nuevo la próxima vez."),
                           ui::Buttons::OK, ui::Icon::Information, "Archivos del documento");
        }
        return;
    }
    // A stamp another document holds is that document's (an alike sale whose CFDI came out the
    // same text): the record holds nothing of this document's, and nothing is to be cancelled.
    std::string holder;
    try {
        holder = documentHoldingStamp(document, record.uuid);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("SolicitudTimbre", failure);
    }
    if (!holder.empty()) {
        core::logSkippedFailure("SolicitudTimbre", "el UUID " + record.uuid + " del registro '" +
                                                       record.file.string() + "' es el timbre del documento " + holder);
        pac::removeStampRecord(record);
        return;
    }
    tell(waitingStampText(recorded, record) + ", pero el documento ya está timbrado con el UUID " +
         document.RespuestaCFDIFolioFiscal +
         " y ese timbre no se guardó. Consulte con el PAC cuál de los dos CFDI vale y cancele el otro; después borre "
         "el registro.");
}

// The records of the company; none, after saying why, when the folder cannot be read. A host out
// of reach, where the folder's setting is read, is raised.
std::vector<pac::RecordedDocument> companyRecords() {
    try {
        return pac::companyStampRecords();
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        tell(automation::clerkWords(failure));
        return {};
    }
}

}  // namespace

std::set<const model::Document*> storeWaitingStamps(const std::vector<std::shared_ptr<model::Document>>& selection,
                                                    const FinishWaiting& finish, std::optional<std::string>& busyHost) {
    std::set<const model::Document*> done;
    std::vector<pac::RecordedDocument> records;
    try {
        records = companyRecords();
    } catch (const std::exception& failure) {
        if (!core::isHostOutOfReach(failure)) throw;
        busyHost = automation::clerkWords(failure);
        return done;
    }
    for (const pac::RecordedDocument& recorded : records) {
        const std::shared_ptr<model::Document> selected = inSelection(selection, recorded);
        std::unique_ptr<pac::RecordClaim> claim;
        // The record's stamp stored, when it holds one; its claim let go of after.
        const auto storeRecorded = [&] {
            std::optional<pac::StampRecord> record;
            try {
                claim = pac::claimStampRecord(recorded.file);
                if (!claim) return;  // another desk works on that document
                record = pac::readStampRecord(recorded.file);
            } catch (const std::exception& failure) {
                if (core::isHostOutOfReach(failure)) throw;
                // One of the selection is told when its document comes; another once, not at every run.
                if (!selected && !pac::unreadableRecordTold(recorded.file)) {
                    tell(automation::clerkWords(failure));
                    pac::markUnreadableRecordTold(recorded.file);
                }
                return;
            }
            if (!record || record->answer.empty()) return;

            const DocumentKindInPlace kind(recorded.documentTypeId);
            setDocumentsText("Guardando el timbre recibido antes del documento " +
                             std::to_string(recorded.documentId) + "...");
            ui::doEvents();
            std::shared_ptr<model::Document> document = selected;
            std::string missing;
            try {
                if (!document) document = reloaded(recorded.documentTypeId, recorded.documentId);
                if (!document) missing = "el documento no se encontró en la base de datos";
            } catch (const std::exception& failure) {
                if (core::isHostOutOfReach(failure)) throw;
                missing = "el documento no pudo cargarse: " + automation::clerkWords(failure);
            }
            pac::PacClient* client = pacClient(record->pac);
            if (missing.empty() && !client) missing = "el PAC " + std::to_string(record->pac) + " no se conoce";
            if (!missing.empty()) {
                tell(waitingStampText(recorded, *record) + ", pero " + missing + "; no se guardó.");
                return;
            }
            if (model::isStamped(*document)) return settleStampedDocument(*document, recorded, *record);
            // Stored from the answer the record holds: no request leaves.
            const FoundRow found = FoundRow::of(*document);
            const std::int16_t outcome = client->stamp(*document);
            if (selected) done.insert(selected.get());
            finish(*document, outcome, selected != nullptr, found);
        };
        try {
            storeRecorded();
            if (claim) claim->release();
        } catch (const std::exception& failure) {
            // A host database out of reach (busy past the wait, its file unreadable) says nothing
            // of the record: it keeps the answer for the next run, and so do the others, whose
            // claims would each meet the host again; the run has met it once and stops there. A
            // stamp it met after its store is stored.
            if (!core::isHostOutOfReach(failure)) throw;
            if (claim) claim->hostOutOfReach(failure);
            core::logSkippedFailure("SolicitudTimbre", failure);
            const auto* kept = dynamic_cast<const pac::HostKeptAfterStamp*>(&failure);
            if (selected && kept && kept->stored()) done.insert(selected.get());
            busyHost = automation::clerkWords(failure);
            break;
        }
    }
    return done;
}

bool writeFilesOfStoredStamp(model::Document& document) {
    std::unique_ptr<pac::RecordClaim> claim;
    std::optional<pac::StampRecord> record;
    try {
        const std::filesystem::path file = pac::stampRecordFile(document);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return false;
        claim = pac::claimStampRecord(file);
        if (!claim) return false;  // another desk is finishing that document
        record = pac::readStampRecord(document);
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure("SolicitudTimbre", failure);
        return false;
    }
    if (!record || !holdsStoredStamp(document, *record)) return false;
    try {
        finishStoredStamp(document, *record);
        claim->release();
    } catch (const std::exception& failure) {
        if (core::isHostOutOfReach(failure)) claim->hostOutOfReach(failure);
        throw;
    }
    return true;
}

}  // namespace cfdi::run
