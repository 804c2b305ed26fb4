#include "cfdi/pac/stamping.h"

#include <exception>
#include <optional>

#include "cfdi/model/host_services.h"
#include "cfdi/model/stamp_rules.h"
#include "cfdi/pac/distinct_cfdi.h"
#include "cfdi/pac/earlier_request.h"
#include "cfdi/pac/failure_texts.h"
#include "cfdi/pac/fault_point.h"
#include "cfdi/pac/progress.h"
#include "cfdi/pac/stamp_journal.h"
#include "cfdi/pac/stamp_rules.h"
#include "cfdi/printed_forms.h"
#include "cfdi/thread_state.h"
#include "core/busy_host.h"
#include "core/diagnostics.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/http/request.h"
#include "platform/ui/message_box.h"

namespace cfdi::pac {

namespace {

constexpr const char* StampTitle = "Error al momento de timbrar";

// What keep gives when the PAC answered with the stamp another document holds (their CFDIs came
// out the same text, say two identical sales loaded in the same second by two calls): the PAC
// holds nothing for this document, whose own CFDI goes, with a later fecha.
constexpr std::int16_t SendOwnCfdi = -100;
// How many CFDIs of its own a document sends before that is told instead.
constexpr int OwnCfdiAttempts = 3;

// A flag set for as long as the object lives.
class FlagInPlace {
public:
    FlagInPlace(bool& flag, bool value) : flag_(flag), before_(flag) { flag_ = value; }
    ~FlagInPlace() { flag_ = before_; }
    FlagInPlace(const FlagInPlace&) = delete;
    FlagInPlace& operator=(const FlagInPlace&) = delete;

private:
    bool& flag_;
    bool before_;
};

enum class Stage { Validation, Build, Record, Send, Answer };

std::int16_t outcomeOf(Stage stage) {
    switch (stage) {
    case Stage::Build:
    case Stage::Record: return BuildFailed;
    case Stage::Send: return SendFailed;
    case Stage::Answer: return AnswerFailed;
    case Stage::Validation: break;
    }
    return NotDone;
}

// A request whose answer never came, in one sentence under the established wording: the
// document, what the transport met in the clerk's words, and what the next run does about it.
constexpr const char* MayBeStamped = " El PAC pudo haberlo timbrado: el siguiente Timbrar de este documento le pedirá "
                                     "ese timbre antes de timbrar otro; no lo capture de nuevo.";

// Of a PAC that issues a request itself some time after it received it: until when it may still
// issue this one. A Timbrar before then only waits for its word (issuableUntil, stamp_journal.h),
// and tells the same time.
std::string whenIssued(std::int32_t pac, std::optional<double> issuableUntil) {
    if (!issuableUntil) return {};
    return " Vuelva a timbrarlo después de las " + clockTextOf(*issuableUntil) + ": hasta entonces " + pacName(pac) +
           " aún puede emitirlo.";
}

std::string sendFailureText(const std::exception& failure, const model::Document& document, std::int32_t pac,
                            bool recordKept, std::optional<double> issuableUntil) {
    std::string text = noAnswerText(document.DocumentID, pacName(pac), failure);
    if (recordKept)
        text += MayBeStamped + whenIssued(pac, issuableUntil);
    else
        text += " La solicitud no salió de este equipo y el documento no quedó timbrado: vuelva a timbrarlo "
                "cuando haya conexión.";
    return text;
}

// What the user and the stored status are told: a check or a seal that failed as it stands, a
// record that could not be written with where; a request without answer as above; any other
// failure by its stage, with a SOAP fault's own text.
std::string failureText(Stage stage, const std::exception& failure, const model::Document& document,
                        const std::string& answer, std::int32_t pac, bool recordKept,
                        std::optional<double> issuableUntil) {
    switch (stage) {
    case Stage::Build:
        // A seal that failed, or a host file that could not be read, as it stands: no fault of
        // the sale's to look for.
        return dynamic_cast<const model::SealFailure*>(&failure) || core::isHostOutOfReach(failure)
                   ? automation::clerkWords(failure)
                   : texts::BuildFailed;
    case Stage::Record:
        return "No se pudo registrar la solicitud de timbrado del documento " + std::to_string(document.DocumentID) +
               " en '" + stampRecordFile(document).string() + "'; no se envió al PAC.\n" + automation::clerkWords(failure);
    case Stage::Send: return sendFailureText(failure, document, pac, recordKept, issuableUntil);
    // The request's record stays: the next Timbrar settles it with the PAC.
    case Stage::Answer:
        return unreadableAnswerText(document.DocumentID, pacName(pac), answer) + MayBeStamped +
               whenIssued(pac, issuableUntil);
    case Stage::Validation: break;
    }
    return automation::clerkWords(failure);
}

// A seal that failed for a reason of its own (a key password mistyped, a key of another
// certificate) was told by the sealing, under its own title: one failure, one box.
bool toldBySealing(Stage stage, const std::exception& failure) {
    return stage == Stage::Build && dynamic_cast<const model::SealFailure*>(&failure) &&
           !model::lastSealFailure().empty();
}

// Where a stamp that could not be stored waits, and what becomes of it.
std::string whereTheStampWaits(const StampRecord& record) {
    if (record.answer.empty())
        return "La solicitud quedó en el registro '" + record.file.string() +
               "'; el próximo timbrado del documento obtendrá del PAC el timbre que ya dio, sin sellar un CFDI nuevo.";
    return "La respuesta del PAC quedó en el registro '" + record.file.string() +
           "'; la próxima ejecución de timbrado o cancelación, de este documento o de otro, guardará ese timbre sin "
           "pedirlo de nuevo.";
}

}  // namespace

StampingPacClient::StampingPacClient(std::int32_t pac, const char* logName, StampProgress progress)
    : pac_(pac), logName_(logName), progress_(progress) {}

std::string StampingPacClient::refusalTitle(const model::Document& document, const std::string&) const {
    // The document as the clerk selected it, never the CFD server's own key.
    return std::string(StampTitle) + " (documento " + std::to_string(model::hostDocumentId(document.DocumentID)) + ")";
}

void StampingPacClient::writePrintedForms(const model::Document& document) const {
    const std::string base = model::documentsFolder() + model::buildCfdFileName(document.DocumentID, "");
    progressStep(progress_.files, "Timbrando - Generando archivos...");
    // Only the older layout prints its documents through a template: the newer one has no HTML
    // form to make a PDF of, and a good stamp is not followed by a box about a file never meant
    // to be there.
    if (model::dataStructureVersion() != OlderLayout) return;
    printHtmlFormOf(document);
    convertHtmlFormToPdf(base + "HTML", base + "PDF");
}

void StampingPacClient::printHtmlFormOf(const model::Document& document) const {
    if (printFromStampedCfdi_) printStampedCfdiForm(document);
    else printHtmlForm(document);
}

std::int16_t StampingPacClient::refused(model::Document& document, const std::string& message) {
    document.RespuestaError = message;
    document.CFDStatusID = -1;
    progressStep(progress_.files, "Timbrando - Enviando reporte...");
    document.reportErrorByMail();
    progressStep(progress_.done, "Timbrando - Error en el timbrado");
    if (hostContext().showMsg) ui::inform(message, refusalTitle(document, message));
    return NotDone;
}

std::int16_t StampingPacClient::keep(model::Document& document, StampRecord& record, const std::string& answer,
                                     bool fromRecord) {
    // The stamp is read before anything touches the database, and the answer is on disk before
    // the store is tried.
    if (!pac::takeStamp(document, pac_, [&] { takeStamp(document, record.cfdi, answer); }, whereTheStampWaits(record)))
        return NotStored;
    if (record.answer.empty()) {
        try {
            recordStampAnswer(record, answer, document.RespuestaCFDIFolioFiscal);
        } catch (const std::exception& failure) {
            // The host out of reach as the claim was renewed: the store would meet it again.
            if (core::isHostOutOfReach(failure)) raiseStampWaits(document, failure, whereTheStampWaits(record));
            // Stored all the same; until then the request waits in the record.
            core::logSkippedFailure(logName_, failure);
        }
    }
    const bool recordHoldsAnswer = !record.answer.empty();
    faultPoint(StampAnswered);
    switch (pac::storeStamp(document, !numbersItsDocuments(), whereTheStampWaits(record))) {
    case StoreOutcome::Stored: break;
    case StoreOutcome::Waits: return NotStored;
    case StoreOutcome::NotKept:
        // Sent again, the same text would get the same stamp: the record goes. Nothing is written
        // over the document's row meanwhile.
        removeStampRecord(record);
        return NotStored;
    case StoreOutcome::StoredMeanwhile:
        removeStampRecord(record);
        return StoredMeanwhile;
    case StoreOutcome::AnotherDocuments:
        removeStampRecord(record);
        if (!fromRecord) return SendOwnCfdi;
        tellStampNotKept(document);
        return NotStored;
    }
    // The answer stays on disk until the files are written from it: the host may keep no other
    // copy of the stamped CFDI (cfdi/run/waiting_stamps.h writes them when this process ends first).
    if (!recordHoldsAnswer) removeStampRecord(record);
    faultPoint(StampStored);
    writeStampedFiles(document, answer, !fromRecord);
    removeStampRecord(record);
    progressStep(progress_.done, "Timbrando - Documento timbrado con éxito");
    return Done;
}

void StampingPacClient::writeFilesOfStoredStamp(model::Document& document, const StampRecord& record) {
    const FlagInPlace fromCfdi(printFromStampedCfdi_, sameSaleAsRecorded(document, record) != true);
    restoreSealedFields(record, document);
    document.RespuestaMySuiteXML = record.answer;
    takeStamp(document, record.cfdi, record.answer);
    writeStampedFiles(document, record.answer, false);
}

std::optional<bool> StampingPacClient::sameSaleAsRecorded(model::Document& document, const StampRecord& record) {
    try {
        return sameSale(record.cfdi, stampRequestText(document));
    } catch (const std::exception& failure) {
        // The store after it would meet the host again: the run stops here.
        if (core::isHostOutOfReach(failure)) throw;
        core::logSkippedFailure(logName_, failure);
        return std::nullopt;
    }
}

std::int16_t StampingPacClient::keepRecordedStamp(model::Document& document, StampRecord& record) {
    progressMaximum(progress_.maximum);
    progressStep(progress_.sent, "Timbrando - Guardando el timbre recibido antes...");
    // The sale as the host holds it now, built as the PAC would receive it, before the recorded
    // sealing is put back.
    const std::optional<bool> same = sameSaleAsRecorded(document, record);
    restoreSealedFields(record, document);
    document.RespuestaMySuiteXML = record.answer;
    const FlagInPlace fromCfdi(printFromStampedCfdi_, same != true);
    const auto tellEdited = [&] {
        if (same == false) tellEarlierSaleStored(document, record);
    };
    std::int16_t outcome = NotStored;
    try {
        outcome = keep(document, record, record.answer, true);
    } catch (const std::exception& failure) {
        // Stored, its files not complete: the user hears of the edit before the failure.
        const auto* kept = dynamic_cast<const HostKeptAfterStamp*>(&failure);
        if (model::isStamped(document) && (!kept || kept->stored())) tellEdited();
        throw;
    }
    if (outcome == Done) tellEdited();
    return outcome;
}

std::optional<std::int16_t> StampingPacClient::settleEarlierRequest(model::Document& document, StampRecord& record,
                                                                    bool& resend) {
    if (const auto other = otherAccount(record)) return keepUnsettled(document, record, Unsettled::OtherAccount, *other);
    // The sale as the host holds it now, built as the PAC would receive it.
    const bool edited = !sameSale(record.cfdi, stampRequestText(document));
    if (const auto issued = whatWasIssued(document)) {
        if (issued->outcome == Done) {
            removeStampRecord(record);
            if (edited) tellEarlierSaleStored(document, record);
            return Done;
        }
        if (issued->outcome == NotStored) return NotStored;
        if (issued->outcome != NotDone)
            return keepUnsettled(document, record, Unsettled::LookupFailed, issued->failure);
        // Nothing issued yet may be a request the PAC is still issuing, whoever sent it: sent again
        // now, it would be issued twice.
        if (issuableUntil(record)) return LeftToSettle;
        // Its word that it issued nothing: the sale is stamped as it is now, never the text sent then.
        removeStampRecord(record);
        return std::nullopt;
    }
    if (edited) return keepUnsettled(document, record, Unsettled::SaleEdited);
    // Refused once sent again, the text would only be refused again: the clerk settles it with
    // the PAC, as the box said.
    if (!record.resendRefused.empty())
        return keepUnsettled(document, record, Unsettled::ResendRefused, record.resendRefused);
    if (pastAcceptancePeriod(record)) return keepUnsettled(document, record, Unsettled::PastAcceptancePeriod);
    resend = true;
    return std::nullopt;
}

std::int16_t StampingPacClient::sendOwnCfdi(model::Document& document, const Unstamped& unstamped) {
    const std::string notKept = document.RespuestaError;
    document.CFDStatusID = unstamped.status;
    document.PAC = unstamped.pac;
    document.RespuestaCFDIFolioFiscal = unstamped.uuid;
    document.RespuestaError.clear();
    if (ownCfdisSent_ + 1 >= OwnCfdiAttempts) {
        document.RespuestaError = notKept;
        tellStampNotKept(document);
        return NotStored;
    }
    ++ownCfdisSent_;
    const std::int16_t outcome = stamp(document);
    --ownCfdisSent_;
    return outcome;
}

std::int16_t StampingPacClient::stamp(model::Document& document) {
    if (refuseStampedDocument(document)) return NotDone;
    // The texts sent are remembered, so that a CFDI sent again as the document's own is another.
    const DistinctCfdiRun distinct;
    const Unstamped unstamped{document.CFDStatusID, document.PAC, document.RespuestaCFDIFolioFiscal};
    Stage stage = Stage::Validation;
    std::string answer;
    bool recordKept = false;  // of a request sent without answer
    std::optional<StampRecord> record;
    try {
        record = readStampRecord(document);
        // Stamped before, not stored: no request at all.
        if (record && !record->answer.empty()) return keepRecordedStamp(document, *record);
        bool resend = false;
        if (record) {
            stage = Stage::Build;
            if (const auto settled = settleEarlierRequest(document, *record, resend)) return *settled;
            stage = Stage::Validation;
            if (!resend) record.reset();
        }

        if (resend) {
            restoreSealedFields(*record, document);
            progressMaximum(progress_.maximum);
            progressStep(-1, "Timbrando - Enviando de nuevo la solicitud anterior...");
        } else {
            const std::string invalid = document.validData();
            if (!invalid.empty()) {
                ui::inform(invalid, StampTitle);
                document.CFDStatusID = -1;
                document.RespuestaError = "Error de validación - " + invalid;
                return NotDone;
            }
            progressMaximum(progress_.maximum);
            faultPoint(StampBuilding);
            stage = Stage::Build;
            progressStep(-1, "Timbrando - Formando XML...");
            const std::string cfdi = distinctCfdi(document, [&] { return stampRequestText(document); });
            stage = Stage::Record;
            record = recordStampRequest(document, pac_, cfdi);
        }

        stage = Stage::Send;
        progressStep(progress_.built, "Timbrando - Enviando solicitud...");
        rememberSentCfdi(record->cfdi);
        try {
            answer = requestStamp(record->cfdi);
        } catch (const std::exception& failure) {
            // A first request that never left this machine leaves nothing for the PAC to settle.
            recordKept = resend || !http::requestNeverLeft(failure);
            // The PAC may issue it until some time after this desk stopped waiting (issuableUntil).
            if (recordKept) recordNoAnswer(*record);
            else removeStampRecord(*record);
            throw;
        }
        document.RespuestaMySuiteXML = answer;

        stage = Stage::Answer;
        progressStep(progress_.sent, "Timbrando - Procesando respuesta...");
        const StampWord word = readStampAnswer(answer);
        switch (word.kind) {
        case StampWord::Kind::Stamp: {
            // From here on the PAC holds a stamp for this sale: it is kept whatever fails.
            const std::int16_t kept = keep(document, *record, answer, false);
            return kept == SendOwnCfdi ? sendOwnCfdi(document, unstamped) : kept;
        }
        case StampWord::Kind::Refused:
            if (resend) {
                try {
                    recordResendRefusal(*record, word.message);
                } catch (const std::exception& failure) {
                    // The next run sends the text once more, and is refused again.
                    core::logSkippedFailure(logName_, failure);
                }
                return keepUnsettled(document, *record, Unsettled::ResendRefused, word.message);
            }
            removeStampRecord(*record);
            return refused(document, word.message);
        case StampWord::Kind::StampedBefore:
            return keepUnsettled(document, *record, Unsettled::StampNotGiven, word.message);
        }
        return NotDone;
    } catch (const std::exception& failure) {
        // A host out of reach (another desk keeps it past the wait, its file could not be read or
        // written) is no failure of this document: nothing of it is stored as the document's
        // error, and the run stops for it with its one box.
        if (core::isHostOutOfReach(failure)) raiseHostKept(document, failure);
        if (model::isStamped(document)) {
            reportAfterStamp(document, failure, StampTitle);
            return Done;
        }
        if (stage != Stage::Validation) core::logSkippedFailure(logName_, failure);
        document.CFDStatusID = -1;
        // A request left without its answer, to a PAC that may issue it later still: until when.
        const bool unanswered = stage == Stage::Send ? recordKept : stage == Stage::Answer;
        const std::optional<double> issuable =
            unanswered && record && issuesRequestsLate() ? issuableUntil(*record) : std::nullopt;
        document.RespuestaError = failureText(stage, failure, document, answer, pac_, recordKept, issuable);
        if (hostContext().showMsg && !toldBySealing(stage, failure)) ui::inform(document.RespuestaError, StampTitle);
        return issuable ? SentToSettle : outcomeOf(stage);
    }
}

}  // namespace cfdi::pac
