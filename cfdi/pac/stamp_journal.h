#pragma once
// The record of a stamp request, so that one sale gets one stamp whatever happens to the
// connection, the process or the host database. Before a stamp request leaves, the exact CFDI
// text sent (with its fecha and seal), the PAC, account and mode it goes to (named, never with a
// credential), and what the sealing gave the document are written beside the documents, readable
// by their owner only, and flushed to disk; the PAC's answer is added before the stamp is
// stored; the record goes once the stamp is stored and its files are written from the answer
// (a process ended between the two leaves it to the next run). A document with a record is
// never sealed again: its stamp is stored from the answer the record holds, or the
// same text is sent again (a PAC answers a text it stamped with the stamp it gave).
//
// One file per document in the documents folder, named after the company (its account at the
// CFDI account service: several companies may keep their documents in one folder) and the
// document:
//   "SolicitudTimbre_<CFDIBusinessEntityID>_<DocumentTypeID>_<DocumentID>.txt"
// made of fields "<name>=<length in bytes>", a line break, the value and a line break.
//
// Several desks may stamp from one host at once: the record is also the document's claim. A
// desk that works on a document holds its record from before the lookup or the sealing until its
// outcome is stored, in the host database (desk_claim.h), which every desk shares coherently,
// and by the lock of the file (fs::HeldFile), where the folder's file system keeps locks; while
// held, the file is never replaced by another desk, and another desk sends, seals and stores
// nothing for the document. An empty file is a claim that no request followed yet. A desk that
// ended, however it ended, lets go (its file lock goes with it; its claim in the host database
// is of a process that no longer runs, or runs past its lease): its record is then settled by
// the next desk as any record left by an earlier run. A folder whose file system makes no hard
// links or keeps no locks holds the records all the same (fs::HeldFile): there the claim rests
// on the host database.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cfdi/model/document.h"
#include "cfdi/pac/desk_claim.h"
#include "platform/fs/held_file.h"

namespace cfdi::pac {

struct StampRecord {
    std::filesystem::path file;
    std::int32_t pac = 0;
    std::string account;  // the PAC user name: the account named, never its password or requestor
    std::string rfc;      // the RFC the request went under
    std::optional<bool> testMode;  // the mode it went in; nothing in a record that does not say
    std::string requestedOn;  // "yyyy-mm-dd hh:mm:ss"
    // The machine of the desk that sent it (desk_claim.h); empty in a record of the previous version.
    std::string machine;
    // Seconds since the epoch by the clock of that machine: when the request was about to
    // leave, and when its desk stopped waiting for its answer (0 when it did not say).
    double sentAt = 0, unansweredAt = 0;
    std::string fecha;        // the CFDI's own date, "yyyy-mm-ddThh:mm:ss"
    std::string cfdi;         // the text as sent
    // The document's fields the building and sealing of that text set, by name.
    std::vector<std::pair<std::string, std::string>> sealed;
    std::string answer;  // empty until the PAC answered
    std::string uuid;    // the stamp's UUID as read from the answer, when it could be
    // The PAC's words when it refused the text sent again: it is not sent a third time.
    std::string resendRefused;
};

// A record of the thread's company in the documents folder, as its name tells.
struct RecordedDocument {
    std::int32_t documentTypeId = 0;
    std::int32_t documentId = 0;
    std::filesystem::path file;
};

// The document's record file.
std::filesystem::path stampRecordFile(const model::Document& document);

// This desk's hold on a record file (see above). While it lasts, the record's writes below go
// into the held file, and its claim in the host database is renewed. When it ends a record that
// holds no request goes, and then the claim; any other record stays.
class RecordClaim {
public:
    // `inHost`: the claim is written in the host database too. `takenOverRenewed`: the last
    // renewal of another desk's claim this one replaced there.
    RecordClaim(fs::HeldFile held, bool inHost, std::optional<double> takenOverRenewed = std::nullopt);
    ~RecordClaim();
    RecordClaim(const RecordClaim&) = delete;
    RecordClaim& operator=(const RecordClaim&) = delete;

    fs::HeldFile& held() { return held_; }
    bool ownedByThisThread() const { return owner_ == std::this_thread::get_id(); }
    // The claim in the host database renewed when `always` or its last renewal is some seconds
    // old; false when another desk has taken it over. A renewal the database does not take now
    // is left to the next one (the lease outlasts it), but for a host out of reach
    // (core/busy_host.h), which is raised: the run stops there, and every later renewal raises
    // it again without trying the host.
    bool renew(bool always);
    // The claim let go of (as when the object ends): a record that holds no request goes, and
    // then the claim in the host database; a host out of reach there is raised. Once only.
    void release();
    // The host database was met out of reach while the claim was held: nothing more of the
    // claim is tried there, its end included. The claim in the host is left to lapse with its
    // lease, or with its process; the next run of this process takes it up again at once.
    void hostOutOfReach(const std::exception& failure);
    // Of a claim this one replaced in the host database: that desk's last renewal, its last
    // sign of life (seconds since the epoch). Nothing when it replaced none.
    std::optional<double> takenOverRenewed() const { return inHost_ ? takenOverRenewed_ : std::nullopt; }

private:
    fs::HeldFile held_;
    bool inHost_;
    std::optional<double> takenOverRenewed_;
    std::thread::id owner_;  // the host thread whose connection the claim is renewed through
    std::chrono::steady_clock::time_point renewed_;
    std::exception_ptr outOfReach_;  // the host met out of reach (hostOutOfReach)
    bool released_ = false;
};

// The document's record claimed by this desk: made empty where there is none, taken as it stands
// where no desk holds it. Nothing when another desk holds it. Raises when the file cannot be made
// or opened.
std::unique_ptr<RecordClaim> claimStampRecord(const std::filesystem::path& file);
// Of a request without answer: until when (seconds since the epoch) the PAC may still issue it,
// the settling delay (desk_claim.h) after the latest sign of it this desk knows: when it was
// about to leave, when its desk stopped waiting for the answer, the last renewal of the claim of
// the desk that sent it. Nothing once that time has passed, or for a record holding an answer.
// Those times are by the clock of the machine that sent the request, which may run behind this
// one's by any amount: a request of another machine (or of a record that names none) counts
// from when this machine first saw it as it stands (desk_claim.h), or from now when that cannot
// be read.
// Until then a lookup that finds nothing issued proves nothing, whoever sent the request and
// whatever became of its claim. A claim taken over meanwhile is left, when the record stays, with
// the last renewal it replaced, so that the next desk waits out the same time. A host out of
// reach, where the watch of another machine's request is kept, is raised.
std::optional<double> issuableUntil(const StampRecord& record);
// A time by this machine's clock as the clerk is told it, "hh:mm:ss", rounded up (never before it).
std::string clockTextOf(double secondsSinceEpoch);
// Whether another desk holds the record file now.
bool stampRecordHeldElsewhere(const std::filesystem::path& file);
// Another desk's claim on the record in the host database, as this desk judges it (desk_claim.h);
// nothing when there is none, or no host database.
std::optional<ClaimHolder> stampRecordHolder(const std::filesystem::path& file);

// The document's record; nothing when there is none, or when it is a claim no request followed
// yet. Raises when a record is there but cannot be read, with its file and what the user is to
// do. A record of the previous version (its "Cuenta" the user, the requestor and the RFC, and no
// RFC or mode of its own) is read with the user alone and its mode not known: the rest is a
// credential, never shown, sent or written again (a record rewritten with its answer holds the
// user alone).
std::optional<StampRecord> readStampRecord(const model::Document& document);
std::optional<StampRecord> readStampRecord(const std::filesystem::path& file);

// Every record of the thread's company in the documents folder, in the order of their names.
std::vector<RecordedDocument> companyStampRecords();

// Writes the record of a request about to leave with the thread's account and mode; raises when
// it cannot be written whole, or when another desk has taken the document's claim over, and then
// the request must not leave.
StampRecord recordStampRequest(const model::Document& document, std::int32_t pac, const std::string& cfdi);
// Adds the PAC's answer, and the UUID read from it, to the record; raises when it cannot be
// written (the record stays as it was). Written, the claim is renewed: a host out of reach is
// raised then, the answer safe in the record.
void recordStampAnswer(StampRecord& record, const std::string& answer, const std::string& uuid);
// Adds to the record that its desk stopped waiting for the answer now; a record that cannot be
// written is logged (the time it was sent still counts). A request another machine recorded, sent
// again from this one, is this machine's from then on, with its times.
void recordNoAnswer(StampRecord& record);
// Marks the record as refused when sent again, with the PAC's words; raises when it cannot be
// written (the record stays as it was).
void recordResendRefusal(StampRecord& record, const std::string& refusal);
// Whether the user was told already that the record file cannot be read (and it was not written
// since), and the mark that says so.
bool unreadableRecordTold(const std::filesystem::path& file);
void markUnreadableRecordTold(const std::filesystem::path& file);

// Once the stamp is stored and its files written. A record that cannot be removed is written to
// the diagnostic log. A record this desk holds is emptied, and goes when the claim ends.
void removeStampRecord(const StampRecord& record);

// The document's fields as the sealing of the recorded text left them.
void restoreSealedFields(const StampRecord& record, model::Document& document);

// Whether the PAC no longer takes the recorded text: its fecha lies more than 72 hours back.
bool pastAcceptancePeriod(const StampRecord& record);

}  // namespace cfdi::pac
