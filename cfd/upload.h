#pragma once
// `SendCFD`: copies one host document into the CFD server database and hands it over to the
// issuing process, or hands over the cancellation of a document already issued.
//
// The server row is the company's row of that document and type (docDocumentCFD keyed by
// BusinessEntityID, DocumentID and DocumentTypeID). It is written in two phases: stored with
// status -2 (being written) before its line rows are deleted and rewritten, and moved to 2
// (handed over) only after the last line row is stored, through an update that changes the
// status only where it still is -2. The whole upload is one transaction on the server, and no
// message box waits for the user while it is open. Text longer than a server column takes is
// refused before anything is stored.
//
// The server moves first and the host follows what the server holds: once the server has
// committed, the host's queued statuses go to 2; a host that cannot record it (or cannot take
// the statuses of a document the server held already) is told so, keeps them queued and takes
// the server's statuses at the next upload. A document the server has received already
// (handed over or done) is never written again: the host takes the server's statuses instead.
//
// Nothing goes without a company registered on the server ("BusinessEntityID"). A document
// marked Canceled is never issued: when it has not been issued, its cancellation is settled
// from what the server holds (never sent: cancelled on the host; refused or left incomplete:
// cancelled on both sides; handed over: it waits for the issuing process). A cancellation goes
// only onto the document's own server row; without one the user is told what can be done and
// the cancel status is put back. A cancel status queued for a document no longer marked
// Canceled is dropped.
//
// The statuses are tested and written on the document's own row, in the table of its type.
// Any other failure is shown in an information box with the component's title, and the host
// statuses that stood at 1 (queued) go back to 0, so that the next run queues the document
// again; nothing is raised unless that last step fails itself. A failure that every following
// upload would meet too (stopsEveryUpload) is raised to the submission run instead, which stops
// there with one message; SendCFD, one document, tells it as any other. A failure once the
// commit was asked for, when the server cannot then say what it holds, is the exception: the
// server may hold the document, so the user is told that it is not known and the statuses stay
// queued; the next upload takes the server's statuses, or sends the document when the server has
// none. A document another run holds is left to it; what is told of such documents is told once
// per run (run_notices.h).
//
// The upload's lock on the server covers the one document (its company, type and key): uploads
// of other documents, of this company or another, go on beside it.

#include <cstdint>
#include <exception>

#include "cfd/session.h"
#include "platform/automation/variant.h"

namespace cfd {

enum class UploadOutcome {
    HandedOver,      // the document or its cancellation went to the server
    NotSent,         // nothing to send, or the failure was told
    HeldElsewhere,
    // It stays queued for the next run to settle with the server: the link failed once the
    // commit was asked for, or the server holds it and the host could not follow.
    LeftQueued,
};

// A failure that every following upload would meet as well, whatever its document: no room left
// to write (a full disk, data file or transaction log), or a database that cannot be written.
bool stopsEveryUpload(const std::exception& failure);

// One document, as the submission run sends it. `cancelStatusBefore` is what the cancel status
// held before the run queued it, put back when the cancellation cannot go. `onlyWhileQueued`:
// a document no longer queued (another user's run has taken it since the queue was read) is
// left alone. A document the CFDI component stamped is never sent (cfdi_stamped.h). A server
// out of reach raises ServerOutOfReach, and a failure that stops every upload is raised, with the
// host statuses as they were.
UploadOutcome sendDocument(const Session& session, std::int16_t documentType, std::int32_t documentId,
                           bool forceProcess, const automation::Variant& cancelStatusBefore, bool onlyWhileQueued);

// The public operation: true when the document was handed over to the server.
bool sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess);

}  // namespace cfd
