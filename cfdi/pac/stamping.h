#pragma once
// A stamp as every PAC client makes it: the rules written once here, the exchange with the PAC
// in steps each client supplies. One sale gets one stamp:
//   - A stamped document is never sent again.
//   - A document with a record of an earlier request (stamp_journal.h) is never sealed again
//     until the PAC's word settles that record: a stamp (stored), or a clear statement that it
//     holds nothing for that text (the record goes, and the sale as the host holds it now is
//     stamped). Anything else keeps the record and tells the user (earlier_request.h).
//       - An answer the record holds is stored with no request; when the sale was edited since
//         its CFDI was sent, the user is told, and the printed forms show that CFDI's figures.
//       - Nothing goes out about the record under another account or mode than its own.
//       - A PAC that can say what it issued (lookUp) is asked: what it issued is stored (the
//         user told when the sale was edited since), its word that it issued nothing lets the
//         current sale be stamped once the PAC could no longer issue the request (issuableUntil,
//         stamp_journal.h; until then nothing is sent and the run tells when to try again), a
//         failed lookup is no word at all.
//       - Else the recorded text goes again, as it was, when it is still the sale the host
//         holds (the same parties and figures, earlier_request.h) and within the 72 hours in
//         which a PAC takes it: a PAC answers a text it stamped with the stamp it gave. A
//         refusal of a text sent again says nothing of the first time; the record keeps it, and
//         the text is not sent again: every Timbrar tells the user what to do until the record
//         is settled by hand.
//   - Else the document's checks (ValidData) come first; then its CFDI is built as the PAC
//     receives it ("(Error 1)" when that fails; a seal that failed is told as it stands), with a
//     later fecha when the run sent that text already (distinct_cfdi.h), and recorded, and
//     nothing is sent unless the record is on disk.
//   - The request ("(Error 2)" when no answer came, to be settled with a PAC that may still
//     issue it: SentToSettle; a first request the transport says never left leaves no record),
//     then the answer: written to the record, then read ("(Error 4)"
//     when it cannot be, naming the document; a SOAP fault's own text is told with it). A seal
//     that failed for a reason of its own was told by the sealing, and is not told again.
//   - A refusal of a first request is the PAC's word that it holds no stamp for that text: the
//     record goes, the document is marked failed, reported by mail and the refusal shown (as
//     ShowMsg says). "Stamped before" is a stamp: taken from the answer when it carries it, else
//     the record stays and the user is told.
//   - A stamp is read from the answer and stored first (keepStamp), then the files are written;
//     the record goes once they are. A failure after the store leaves the document stamped
//     (reportAfterStamp), and a process ended there leaves the record with the answer, from which
//     the next run writes the files (writeFilesOfStoredStamp): for some hosts it holds the only
//     copy of the stamped CFDI. A stamp that could not be stored waits in the record. A stamp
//     the host holds for another document (the two CFDIs came out the same text), or one of a
//     document another desk stamped and stored meanwhile, is not this document's: it is not
//     stored, no number or file is given for it, and the record goes. For the first the PAC
//     holds nothing of this document's, whose own CFDI is then sent with a later fecha (the user
//     is told only after a few such answers); the second is told.
//   - A host database another desk keeps past the wait, met at any step, is no failure of the
//     document: nothing is stored as its error, and the run stops for it (once the PAC gave a
//     stamp, as stamp_rules.h's HostKeptAfterStamp).
// The process row of the progress window follows the steps.

#include <cstdint>
#include <optional>
#include <string>

#include "cfdi/model/document.h"
#include "cfdi/pac/pac_client.h"

namespace cfdi::pac {

struct StampRecord;

// Stage failures of a stamp.
inline constexpr std::int16_t BuildFailed = -1;
inline constexpr std::int16_t SendFailed = -2;
inline constexpr std::int16_t AnswerFailed = -4;
// The PAC answered with a stamp that is not stored on the document: it waits in its record to be
// stored, or it is another document's. Nothing is written over the document's row.
inline constexpr std::int16_t NotStored = -5;
// An earlier request without answer that the PAC may still be issuing (issuableUntil,
// stamp_journal.h) and its lookup does not find yet: nothing was sent, its record stays for a
// run after that time, and nothing is written over the document's row.
inline constexpr std::int16_t LeftToSettle = -6;
// Another desk stored the document meanwhile with the very stamp the PAC gave this one: the
// document is stamped; nothing of this desk's is stored over it.
inline constexpr std::int16_t StoredMeanwhile = -7;
// A request sent now and left without its answer, to a PAC that may still issue it: as
// LeftToSettle, but told already, with the time to try again after; nothing is written over the
// document's row.
inline constexpr std::int16_t SentToSettle = -8;

// Where the process bar stands: its maximum, once the CFDI is built, once it is sent, while the
// files are written (or a refusal is reported), and at the end.
struct StampProgress {
    int maximum, built, sent, files, done;
};

class StampingPacClient : public PacClient {
public:
    std::int16_t stamp(model::Document& document) final;
    // The stamp read again from the record's answer, then the files written from it.
    void writeFilesOfStoredStamp(model::Document& document, const StampRecord& record) final;

protected:
    // `pac` is the number a stamp of this client is stored with; `logName` names its failures in
    // the diagnostic log.
    StampingPacClient(std::int32_t pac, const char* logName, StampProgress progress);

    // The CFDI as this PAC receives it. Raises.
    virtual std::string stampRequestText(model::Document& document) = 0;
    // One stamp request of that text; the answer. Raises when none came.
    virtual std::string requestStamp(const std::string& cfdi) = 0;
    // What an answer to a stamp request says. Raises when the answer cannot be read.
    struct StampWord {
        enum class Kind {
            Stamp,          // it carries a stamp for the text sent (given now, or before)
            Refused,        // the PAC refused the text
            StampedBefore,  // the PAC stamped the text before and does not give that stamp
        };
        Kind kind;
        std::string message;  // the PAC's words, but for a stamp
    };
    virtual StampWord readStampAnswer(const std::string& answer) = 0;
    // What a PAC with a lookup service says it issued for the document: Done (its stamp taken
    // and stored), NotDone (its clear word that it issued nothing), NotStored (found, waiting to
    // be stored) or a stage failure with its text, shown by nobody. Nothing for a PAC without
    // such a service.
    struct IssuedWord {
        std::int16_t outcome;
        std::string failure;
    };
    virtual std::optional<IssuedWord> whatWasIssued(model::Document&) { return std::nullopt; }
    // Whether the PAC issues a request itself some time after receiving it (its lookup may find
    // nothing yet): a request left without answer is then settled only once it could no longer be
    // issued (issuableUntil). A PAC that stamps as it answers gives a text sent again its stamp.
    virtual bool issuesRequestsLate() const { return false; }
    // Reads what identifies the stamp into the document, touching no database. Raises.
    virtual void takeStamp(model::Document& document, const std::string& cfdi, const std::string& answer) = 0;
    // Whether the PAC gave the document its number with the stamp; else the store gives it the
    // next of its kind and series (GetNextFolio), under the store's write lock.
    virtual bool numbersItsDocuments() const { return false; }
    // Once the stamp is stored: the rest of the answer and the document's files. A stamp stored
    // from its record is followed by no request (`mayAskThePac` false): a file its answer did not
    // carry is asked for when the document's files are, with the account of the PAC that stamped
    // it. Raises.
    virtual void writeStampedFiles(model::Document& document, const std::string& answer, bool mayAskThePac) = 0;
    // The title of the box that shows a refusal.
    virtual std::string refusalTitle(const model::Document& document, const std::string& message) const;

    // The printed forms of the stamped document (HTML, then the PDF made from it), after the
    // progress step of the files.
    void writePrintedForms(const model::Document& document) const;
    // The HTML form of the stamped document: from the host's template, or from the stamped CFDI
    // when the host's sale may no longer be that CFDI's (a stamp kept in its record and stored
    // after the sale was edited).
    void printHtmlFormOf(const model::Document& document) const;
    const StampProgress& progress() const { return progress_; }

private:
    // An earlier request whose answer never came, settled by the PAC's word: an outcome when it
    // is settled or kept, nothing when the PAC holds nothing (the record gone) and the sale is to
    // be stamped as it is now. `resend` set when the recorded text is to go again.
    std::optional<std::int16_t> settleEarlierRequest(model::Document& document, StampRecord& record, bool& resend);
    std::int16_t refused(model::Document& document, const std::string& message);
    // The PAC answered with the stamp another document holds: the fields the document had before
    // are put back and a CFDI of its own is stamped, a few times at most before that is told.
    struct Unstamped {
        std::int16_t status;
        std::int16_t pac;
        std::string uuid;
    };
    std::int16_t sendOwnCfdi(model::Document& document, const Unstamped& unstamped);
    // The stamp of an answer, stored first, then the files; the record goes once it is stored.
    // An answer the record held (`fromRecord`) is stored with no request at all.
    std::int16_t keep(model::Document& document, StampRecord& record, const std::string& answer, bool fromRecord);
    // A stamp kept in its record, stored: the user is told when the sale was edited since its
    // CFDI was sent, and its printed forms come from that CFDI unless the sale is the same.
    std::int16_t keepRecordedStamp(model::Document& document, StampRecord& record);
    // Whether the sale the host holds now is the one whose CFDI the record holds, built as the PAC
    // would receive it; nothing when that cannot be told (the sale cannot be built now).
    std::optional<bool> sameSaleAsRecorded(model::Document& document, const StampRecord& record);

    std::int32_t pac_;
    const char* logName_;
    StampProgress progress_;
    bool printFromStampedCfdi_ = false;  // while the files of a stamp whose sale may be edited are written
    int ownCfdisSent_ = 0;               // for the document at hand, after another document's stamp
};

}  // namespace cfdi::pac
