#include "cfd/upload.h"

#include <optional>

#include "cfd/call_memo.h"
#include "cfd/cfdi_stamped.h"
#include "cfd/commit_fault_point.h"
#include "cfd/run_notices.h"
#include "cfd/document_tables.h"
#include "cfd/server_connection.h"
#include "cfd/status_sync.h"
#include "cfd/upload_document.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/held_messages.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace cfd {

using automation::Variant;

namespace {

// The host row that carries the document's statuses: the document's own row, in the table of
// its type (a fee receipt sent from another list still marks the fee receipt).
struct StatusRow {
    std::string table;
    std::string key;
    std::string query;
    std::int32_t id;

    StatusRow(std::int16_t type, std::int32_t documentId)
        : table(documentTables(type).info.table),
          key(documentTables(type).info.keyField),
          query("SELECT * FROM " + db::quoteName(table) + " WHERE " + db::quoteName(key) + "=?"),
          id(documentId) {}

    db::RecordsetRef open(db::Connection& host) const {
        return host.openRecordset(query, db::CursorKind::ForwardOnly, db::LockKind::Optimistic, {Variant(id)});
    }
};

enum class Statuses { Issue, Cancel };

bool isMarkedCanceled(const db::Recordset& document) {
    return document.hasField("Canceled") && isTrue(document.value("Canceled"));
}

// Moves the chosen statuses that stand at 1 (queued) to `to`, clearing their error texts; the
// cancel status only for a row marked Canceled.
void moveQueuedStatuses(db::Connection& host, const StatusRow& status, double to, Statuses which) {
    auto row = status.open(host);
    if (which != Statuses::Cancel && core::toNumber(row->value("CFDStatusID")) == 1) {
        row->setValue("CFDStatusID", to);
        row->setValue("CFDStatusError", Variant::null());
    }
    if (which != Statuses::Issue && isMarkedCanceled(*row) && core::toNumber(row->value("CFDStatusCancelledID")) == 1) {
        row->setValue("CFDStatusCancelledID", to);
        row->setValue("CFDStatusCancelledError", Variant::null());
    }
    row->update();
    row->close();
}

// A cancellation queued for a document whose Canceled mark has been cleared since is no longer
// wanted: it is not queued any more.
void dropUnwantedCancellation(db::Recordset& row) {
    if (!row.eof() && isNumber(row.value("CFDStatusCancelledID"), 1) && !isMarkedCanceled(row)) {
        row.setValue("CFDStatusCancelledID", std::int16_t{0});
        row.setValue("CFDStatusCancelledError", Variant::null());
        row.update();
    }
}

// Issued and either never cancelled or cancelled already: nothing is left to send.
bool isDone(const db::Recordset& row) {
    return isNumber(row.value("CFDStatusID"), 3) &&
           (isNumber(row.value("CFDStatusCancelledID"), 0) || isNumber(row.value("CFDStatusCancelledID"), 3));
}

bool companyOnTest(db::Connection& server, std::int32_t businessEntityId) {
    const std::string query =
        "SELECT CFDOnTest FROM orgBusinessEntity WHERE BusinessEntityID=" + std::to_string(businessEntityId);
    return remembered("server/" + query, [&] {
               auto row = server.openRecordset(query, db::CursorKind::Keyset, db::LockKind::ReadOnly);
               const bool onTest = !row->eof() && core::toNumber(row->value("CFDOnTest")) != 0;
               row->close();
               return Variant(onTest);
           }).toBool();
}

// Issued (3) with the cancellation requested (1). Decided as the original's three-valued "And":
// a Null that leaves the answer open cannot be taken as either.
bool isCancellation(const db::Recordset& document) {
    const auto cancelRequested = equalsNumber(document.value("CFDStatusCancelledID"), 1);
    const auto issued = equalsNumber(document.value("CFDStatusID"), 3);
    if (cancelRequested == false || issued == false) return false;
    if (!cancelRequested || !issued) automation::raiseInvalidUseOfNull();
    return true;
}

// The server row's cancel status goes to -2 (being written) when the host asks for the
// cancellation of a document marked Canceled.
void markPendingCancellation(db::Recordset& server, const db::Recordset& document) {
    if (isMarkedCanceled(document) && isNumber(document.value("CFDStatusCancelledID"), 1))
        server.setValue("CFDStatusCancelledID", std::int16_t{-2});
}

// The server row of the company, document and type; a row of another company or type is never
// touched.
db::RecordsetRef openServerRow(db::Connection& server, std::int32_t businessEntityId, std::int16_t type,
                               std::int32_t id, db::LockKind lock) {
    return server.openRecordset(
        "SELECT * FROM docDocumentCFD WHERE BusinessEntityID=? AND DocumentID=? AND DocumentTypeID=?",
        db::CursorKind::Keyset, lock, {Variant(businessEntityId), Variant(id), Variant(type)});
}

// What the exchange with the server came to; the host follows it once the server's transaction
// has ended.
enum class Exchange {
    IssueHandedOver,
    CancellationHandedOver,
    CancellationHandedOverOfIssuedElsewhere,  // the server issued it before the host learnt of it
    CancelledOnServer,                        // the server has cancelled it already
    AlreadyProcessed,                         // issued on the server; the host asked for no cancellation
    ServerHasIt,                              // handed over or done on the server: the host takes that
    NeverSent,                                // cancelled before it ever reached the server
    CancellationWithoutRow,
};

// The server holds the document (or its cancellation) as received or done once the exchange
// has ended this way: the host can only follow it, never go back to "not submitted".
bool serverHoldsIt(Exchange exchange) { return exchange != Exchange::NeverSent && exchange != Exchange::CancellationWithoutRow; }

// Why the host could not follow the server.
enum class HostLag {
    HandedOverNow,   // the server has it from this upload; the host could not record it
    HeldAlready,     // the server had it before; the host could not take its statuses
};

// Told once; the host's queued statuses stay for the next upload, which takes the server's
// statuses, or sends the document when the server has none of it.
void tellHostDidNotFollow(std::int32_t id, HostLag lag, const std::exception& failure) {
    const std::string document = "(ID" + std::to_string(id) + ")";
    const std::string text =
        "El documento " + document + (lag == HostLag::HandedOverNow ? " se entregó al" : " ya está en el") +
        " servidor de facturación electrónica, pero su estado no se pudo anotar en esta base de datos: " +
        automation::asSentence(clerkWords(failure)) + " El siguiente envío tomará su estado del servidor.";
    ui::inform(text, core::componentName());
}

// The statuses of a server row; Null for a row that is not there.
struct ServerState {
    Variant status = Variant::null();
    Variant cancel = Variant::null();
};

// Which of the host document's statuses stand queued (1) for this upload.
struct QueuedStatuses {
    bool issue = false;
    bool cancel = false;
};

struct Upload {
    const Session& session;
    db::Connection& host;
    std::int16_t type;
    std::int32_t id;
    std::int32_t businessEntity;

    Exchange exchange(db::Connection& server) {
        const bool onTest = companyOnTest(server, businessEntity);
        // No box waits for the user while the transaction holds the server's rows: one raised
        // in it (a lookup that failed, say) is shown once it has ended.
        core::HeldMessages held;
        // One upload is one transaction on the server: the issuing process and the other hosts
        // see the row, its lines and its hand-over together or not at all. It holds the write
        // lock of this document from its start, so that another host's upload of it waits for
        // it and then reads what it stored, while the uploads of other documents go on.
        db::Transaction transaction(server, "docDocumentCFD/" + std::to_string(businessEntity) + "/" + std::to_string(type) + "/" +
                                                              std::to_string(id));
        auto serverRow = openServerRow(server, businessEntity, type, id, db::LockKind::Optimistic);
        auto document = host.openRecordset(headerQueryByKey(type), db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                           {Variant(id)});
        const bool hasRow = !serverRow->eof();
        atStart = hasRow ? ServerState{serverRow->value("CFDStatusID"), serverRow->value("CFDStatusCancelledID")}
                         : ServerState{};
        const double hostCancel = core::toNumber(document->value("CFDStatusCancelledID"));
        const bool issuedOnServer = hasRow && isNumber(serverRow->value("CFDStatusID"), 3);
        const bool handedOverOnServer = hasRow && isNumber(serverRow->value("CFDStatusID"), 2);
        if (hasRow) {
            if (hostCancel == 1 && isNumber(serverRow->value("CFDStatusCancelledID"), 3))
                return Exchange::CancelledOnServer;
            if (hostCancel != 1 && issuedOnServer)
                return isNumber(document->value("CFDStatusID"), 1) ? Exchange::ServerHasIt : Exchange::AlreadyProcessed;
        }

        bool issuedElsewhere = false;
        if (isMarkedCanceled(*document) && !isNumber(document->value("CFDStatusID"), 3)) {
            // Cancelled before the host saw it issued: it is never issued.
            if (!hasRow) return Exchange::NeverSent;
            if (handedOverOnServer) return Exchange::ServerHasIt;  // the issuing process decides first
            if (!issuedOnServer) {
                // Refused or left incomplete: nobody will issue it; it is cancelled on both sides.
                serverRow->setValue("CFDStatusCancelledID", std::int16_t{3});
                serverRow->setValue("CFDStatusCancelError", Variant::null());
                serverRow->update();
                serverRow->close();
                commit(server, transaction);
                return Exchange::ServerHasIt;
            }
            issuedElsewhere = true;  // issued after all: its cancellation goes
        }
        const bool cancellation = issuedElsewhere || isCancellation(*document);
        // Issued some other way (or under another type): this server cannot cancel it.
        if (cancellation && !hasRow) return Exchange::CancellationWithoutRow;
        // Handed over already: the server's row is the issuing process's now.
        if (!cancellation && handedOverOnServer) return Exchange::ServerHasIt;

        // A new row is inserted naming its document, as writeIssueHeader writes it: a server
        // whose unique index counts empty keys as equal (SQL Server) would otherwise make every
        // other upload of a new document wait for this one.
        if (!hasRow)
            serverRow->addNew({{"BusinessEntityID", businessEntity}, {"DocumentTypeID", type}, {"DocumentID", id}});
        putServerValue(*serverRow, "UserName", "admin", id, 0);
        std::optional<UploadDocument> issue;
        if (cancellation) {
            markPendingCancellation(*serverRow, *document);
        } else {
            issue.emplace(UploadDocument{session, host, server, *serverRow, *document, type, id, businessEntity, onTest});
            writeIssueHeader(*issue);
        }
        serverRow->update();
        const std::int32_t documentCfdId = serverRow->value("DocumentCFDID").toLong();
        serverRow->close();

        if (issue) rewriteLines(*issue, documentCfdId);
        const std::string handOver = cancellation ? "UPDATE docDocumentCFD SET CFDStatusCancelledID = 2 WHERE "
                                                    "CFDStatusCancelledID = -2 AND DocumentCFDID=?"
                                                  : "UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE CFDStatusID = -2 "
                                                    "AND DocumentCFDID=?";
        server.execute(handOver, {Variant(documentCfdId)});
        commit(server, transaction);
        if (!cancellation) return Exchange::IssueHandedOver;
        return issuedElsewhere ? Exchange::CancellationHandedOverOfIssuedElsewhere : Exchange::CancellationHandedOver;
    }

    // Once the commit is asked for, a failure no longer tells whether the server has it.
    void commit(db::Connection& server, db::Transaction& transaction) {
        commitAsked = true;
        commitUpload(server, transaction);
    }

    // The host records what the server now holds. The server has committed: a host that
    // cannot record it is told so, and is not put back to "not submitted" (the next upload
    // takes the server's statuses).
    void recordHandOver(Exchange exchange) {
        const StatusRow status(type, id);
        try {
            if (exchange == Exchange::CancellationHandedOverOfIssuedElsewhere) {
                auto row = status.open(host);
                row->setValue("CFDStatusID", std::int16_t{3});
                row->setValue("CFDStatusError", Variant::null());
                row->update();
                row->close();
            }
            moveQueuedStatuses(host, status, 2,
                               exchange == Exchange::IssueHandedOver ? Statuses::Issue : Statuses::Cancel);
        } catch (const std::exception& failure) {
            if (isLockedByAnother(failure)) return note(Notice::StatusNotRecorded, id);
            tellHostDidNotFollow(id, HostLag::HandedOverNow, failure);
        }
    }

    // The document was queued for cancellation and cannot go: the cancel status goes back to
    // what it was before the run queued it.
    void refuseCancellation(const Variant& cancelStatusBefore) {
        ui::messageBox("El documento (ID" + std::to_string(id) +
                           ") no está en el servidor de facturación electrónica: no se puede enviar su cancelación. "
                           "Si se emitió por otro medio, cancélelo ahí; si no debe cancelarse, quítele la marca de "
                           "cancelado.",
                       ui::Buttons::OK, ui::Icon::Information, "Advertencia");
        const StatusRow status(type, id);
        auto row = status.open(host);
        if (isNumber(row->value("CFDStatusCancelledID"), 1)) {
            row->setValue("CFDStatusCancelledID", cancelStatusBefore);
            row->update();
        }
        row->close();
    }

    // Never reached the server: its cancellation is done, and the issue it may have been queued
    // for is dropped.
    void settleNeverSent() {
        const StatusRow status(type, id);
        auto row = status.open(host);
        if (core::toNumber(row->value("CFDStatusID")) == 1) {
            row->setValue("CFDStatusID", std::int16_t{0});
            row->setValue("CFDStatusError", Variant::null());
        }
        row->setValue("CFDStatusCancelledID", std::int16_t{3});
        row->setValue("CFDStatusCancelledError", Variant::null());
        row->update();
        row->close();
    }

    // After the exchange, the host follows.
    UploadOutcome follow(Exchange exchange, bool forceProcess, const Variant& cancelStatusBefore) {
        const StatusRow status(type, id);
        switch (exchange) {
        case Exchange::IssueHandedOver:
        case Exchange::CancellationHandedOver:
        case Exchange::CancellationHandedOverOfIssuedElsewhere:
            recordHandOver(exchange);
            if (forceProcess)
                withCFDServerConnection(session.conn, [](db::Connection& server) { requestImmediateProcessing(server); });
            return UploadOutcome::HandedOver;
        case Exchange::CancelledOnServer:
            host.execute("UPDATE " + db::quoteName(status.table) +
                         " SET CFDStatusCancelledError=Null, CFDStatusCancelledID=3 WHERE " + db::quoteName(status.key) +
                         "=" + std::to_string(id));
            return UploadOutcome::NotSent;
        case Exchange::AlreadyProcessed:
            note(Notice::ProcessedAlready, id);
            takeServerStatus(session.conn, type, id);
            return UploadOutcome::NotSent;
        case Exchange::ServerHasIt:
            takeServerStatus(session.conn, type, id);
            return UploadOutcome::NotSent;
        case Exchange::NeverSent:
            settleNeverSent();
            return UploadOutcome::NotSent;
        case Exchange::CancellationWithoutRow:
            refuseCancellation(cancelStatusBefore);
            return UploadOutcome::NotSent;
        }
        return UploadOutcome::NotSent;
    }

    // After a failed exchange, what the server holds now; nothing when it cannot say.
    std::optional<ServerState> serverStateNow() {
        try {
            ServerState now;
            withCFDServerConnection(session.conn, [&](db::Connection& server) { now = serverState(server); });
            return now;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // The server now holds as received (handed over or done) a status it did not hold when the
    // exchange began. When the exchange failed before it read the row (its transaction could not
    // begin), only a status the host had queued can have been sent by another run since: an
    // issued document's issue status is no hand-over of its cancellation.
    bool receivedSinceStart(const ServerState& now) const {
        const auto received = [](const Variant& v) { return isNumber(v, 2) || isNumber(v, 3); };
        if (!atStart) return (queued.issue && received(now.status)) || (queued.cancel && received(now.cancel));
        return (received(now.status) && !received(atStart->status)) ||
               (received(now.cancel) && !received(atStart->cancel));
    }

    ServerState serverState(db::Connection& server) const {
        auto row = openServerRow(server, businessEntity, type, id, db::LockKind::ReadOnly);
        ServerState state;
        if (!row->eof()) state = {row->value("CFDStatusID"), row->value("CFDStatusCancelledID")};
        row->close();
        return state;
    }

    QueuedStatuses queued;                // what the host asked to send
    std::optional<ServerState> atStart;   // the server row's statuses when the exchange read it
    bool commitAsked = false;
};

// Neither status is queued any more: another user's run has taken the document since the
// queue was read.
bool noLongerQueued(const db::Recordset& row) {
    const bool queued =
        !row.eof() && (isNumber(row.value("CFDStatusID"), 1) || isNumber(row.value("CFDStatusCancelledID"), 1));
    return !queued;
}

UploadOutcome upload(const Session& session, std::int16_t type, std::int32_t id, bool forceProcess,
                     const Variant& cancelStatusBefore, bool onlyWhileQueued) {
    db::Connection& host = core::requireConnection(session.conn);
    const std::int32_t businessEntity = businessEntityId(session.conn);
    if (businessEntity == 0) {
        reportCompanyNotRegistered();
        return UploadOutcome::NotSent;
    }
    QueuedStatuses queued;
    {
        // The document's statuses, read once for the tests before the exchange.
        auto row = StatusRow(type, id).open(host);
        if (onlyWhileQueued && noLongerQueued(*row)) return UploadOutcome::NotSent;
        if (leftToCfdiComponent(session.conn, type, id)) return UploadOutcome::NotSent;
        dropUnwantedCancellation(*row);
        if (isDone(*row)) return UploadOutcome::NotSent;
        if (!row->eof())
            queued = {isNumber(row->value("CFDStatusID"), 1), isNumber(row->value("CFDStatusCancelledID"), 1)};
        row->close();
    }

    Upload upload{session, host, type, id, businessEntity, queued, std::nullopt, false};
    Exchange exchange{};
    try {
        withCFDServerConnection(session.conn, [&](db::Connection& server) { exchange = upload.exchange(server); });
    } catch (const std::exception& failure) {
        const auto now = upload.serverStateNow();
        // The server may hold the document at "handed over": the host must not go back to "not
        // submitted". It stays queued, and the next upload finds out.
        if (!now && upload.commitAsked && !isLockedByAnother(failure)) {
            note(Notice::OutcomeUnknown, id, clerkWords(failure));
            return UploadOutcome::LeftQueued;
        }
        // Two uploads of the document at once: the other's went first, this one failed on it.
        if (!now || !upload.receivedSinceStart(*now)) throw;
        takeServerStatus(session.conn, type, id);
        noteHeldByAnotherRun(id);
        return UploadOutcome::HeldElsewhere;
    }
    try {
        return upload.follow(exchange, forceProcess, cancelStatusBefore);
    } catch (const std::exception& failure) {
        // Past the server's commit the error path below would put the host back to "not
        // submitted" while the server holds the document.
        if (!serverHoldsIt(exchange)) throw;
        // The next run settles it, or the run's next server statement stops the run.
        if (asServerOutOfReach(failure)) return UploadOutcome::LeftQueued;
        if (isLockedByAnother(failure)) {
            note(Notice::StatusNotRecorded, id);
            return UploadOutcome::HeldElsewhere;
        }
        const bool handedOverNow = exchange == Exchange::IssueHandedOver || exchange == Exchange::CancellationHandedOver ||
                                   exchange == Exchange::CancellationHandedOverOfIssuedElsewhere;
        tellHostDidNotFollow(id, handedOverNow ? HostLag::HandedOverNow : HostLag::HeldAlready, failure);
        return handedOverNow ? UploadOutcome::HandedOver : UploadOutcome::NotSent;
    }
}

// The upload failed, and the server kept nothing of it: the clerk is told, and the document goes
// back to "not submitted", so that the next run queues it again. A queued cancellation stays
// queued: the document stays issued and marked cancelled, and the next run sends it. A failure
// here reaches the caller.
void tellNotSent(const Session& session, std::int16_t documentType, std::int32_t documentId,
                 const std::exception& failure) {
    ui::inform(clerkWords(failure), core::componentName());
    if (isCFDDocumentType(documentType))
        moveQueuedStatuses(core::requireConnection(session.conn), StatusRow(documentType, documentId), 0,
                           Statuses::Issue);
}

}  // namespace

bool stopsEveryUpload(const std::exception& failure) {
    const auto kind = automation::failureKind(failure);
    return kind == automation::FailureKind::DiskFull || kind == automation::FailureKind::DatabaseReadOnly;
}

UploadOutcome sendDocument(const Session& session, std::int16_t documentType, std::int32_t documentId,
                           bool forceProcess, const Variant& cancelStatusBefore, bool onlyWhileQueued) {
    try {
        return upload(session, documentType, documentId, forceProcess, cancelStatusBefore, onlyWhileQueued);
    } catch (const std::exception& failure) {
        // The run stops there, with the host statuses as they were.
        if (asServerOutOfReach(failure) || stopsEveryUpload(failure)) throw;
        ui::setBusyPointer(false);
        // Another run holds the document: it is left to that run.
        if (isLockedByAnother(failure)) {
            noteHeldByAnotherRun(documentId);
            return UploadOutcome::HeldElsewhere;
        }
        tellNotSent(session, documentType, documentId, failure);
        return UploadOutcome::NotSent;
    }
}

bool sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess) {
    try {
        return sendDocument(session, documentType, documentId, forceProcess, Variant(std::int16_t{0}), false) ==
               UploadOutcome::HandedOver;
    } catch (const std::exception& failure) {
        // One document: there is no run to stop.
        if (asServerOutOfReach(failure) || !stopsEveryUpload(failure)) throw;
        ui::setBusyPointer(false);
        tellNotSent(session, documentType, documentId, failure);
        return false;
    }
}

}  // namespace cfd
