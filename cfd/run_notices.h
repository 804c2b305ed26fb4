#pragma once
// What one call of the host (a run of the CFD road) has to tell about documents it did not
// handle as asked: told once per kind of event, naming the documents (a list when there are
// many), when the call ends, never one box per document. While a RunNotices is alive on the
// thread the documents are gathered; without one, each is told at once.
//
// Another user may run the CFD road on the same host database at the same time (two hosts on a
// shared file, a pull-back beside a submission run). A document the other run holds is skipped
// by this run and left as the other run and the server leave it.

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace cfd {

enum class Notice {
    // Another run held the document (its write lock kept past the wait): not done this time.
    HeldByAnotherRun,
    // The server had issued it already, the host asking for no cancellation: another user's run
    // handed it over first. The host took the server's statuses.
    ProcessedAlready,
    // The server has it, but the host could not record that while another user held the host
    // database: the next run or pull-back takes the server's statuses.
    StatusNotRecorded,
    // Stamped by the CFDI component, while the CFD server holds a row of it: the row is not
    // followed (cfdi_stamped.h).
    StampedAsCfdi,
    // Issued on the server, but its stamp files could not be brought in: the next pull-back
    // tries again. Told the first time only; the detail is the reason.
    FilesNotBroughtIn,
    // The link failed once the upload's commit was asked for, and the server could not say
    // whether it holds the document: it stays queued, and the next upload finds out. The detail
    // is the reason.
    OutcomeUnknown,
};

class RunNotices {
public:
    RunNotices();
    // Tells the gathered documents, if any; never throws.
    ~RunNotices();
    RunNotices(const RunNotices&) = delete;
    RunNotices& operator=(const RunNotices&) = delete;

private:
    RunNotices* outer_;
    std::map<Notice, std::vector<std::int32_t>> documents_;
    std::map<Notice, std::string> details_;  // the first document's
    friend void note(Notice kind, std::int32_t documentId, const std::string& detail);
    friend void noteRecorded(std::int32_t documentId);
    friend std::vector<std::int32_t> takeNoted(Notice kind);
};

// `detail`: what the message adds of the first document told (a reason).
void note(Notice kind, std::int32_t documentId, const std::string& detail = {});

// The documents noted of a kind in this call so far, taken out of what the call will tell: for
// a message that tells them itself.
std::vector<std::int32_t> takeNoted(Notice kind);

// "el documento (ID8001)", "los documentos (ID8001, 8002)": the documents of an unknown outcome.
std::string unknownOutcomeDocuments(const std::vector<std::int32_t>& documents);

// The document's statuses were recorded after all (a later pull-back in the same call): a
// StatusNotRecorded noted of it earlier in the call is not told.
void noteRecorded(std::int32_t documentId);

// A document skipped because another run holds it.
inline void noteHeldByAnotherRun(std::int32_t documentId) { note(Notice::HeldByAnotherRun, documentId); }

// The failure is another connection's lock held past the wait (db::errors::Locked).
bool isLockedByAnother(const std::exception& failure);

// "8001, 8002, ... y 12 más": the documents of a message, the first ten by number.
std::string documentList(const std::vector<std::int32_t>& documents);

}  // namespace cfd
