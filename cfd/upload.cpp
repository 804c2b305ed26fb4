#include "cfd/upload.h"

#include <optional>

#include "cfd/document_tables.h"
#include "cfd/server_connection.h"
#include "cfd/upload_document.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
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

    StatusRow(std::int16_t type, std::int32_t documentId)
        : table(documentTables(type).info.table),
          key(documentTables(type).info.keyField),
          query("SELECT * FROM " + db::quoteName(table) + " WHERE " + db::quoteName(key) + "=" +
                std::to_string(documentId)) {}

    db::RecordsetRef open(db::Connection& host) const {
        return host.openRecordset(query, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    }
};

enum class Statuses { Issue, Cancel, Both };

// Moves the chosen statuses that stand at 1 (queued) to `to`, clearing their error texts; the
// cancel status only for a row marked Canceled.
void moveQueuedStatuses(db::Connection& host, const StatusRow& status, double to, Statuses which) {
    auto row = status.open(host);
    if (which != Statuses::Cancel && core::toNumber(row->value("CFDStatusID")) == 1) {
        row->setValue("CFDStatusID", to);
        row->setValue("CFDStatusError", Variant::null());
    }
    if (which != Statuses::Issue && row->hasField("Canceled") && isTrue(row->value("Canceled")) &&
        core::toNumber(row->value("CFDStatusCancelledID")) == 1) {
        row->setValue("CFDStatusCancelledID", to);
        row->setValue("CFDStatusCancelledError", Variant::null());
    }
    row->update();
    row->close();
}

// Issued and either never cancelled or cancelled already: nothing is left to send.
bool isDone(db::Connection& host, const StatusRow& status) {
    auto row = status.open(host);
    const bool done = isNumber(row->value("CFDStatusID"), 3) &&
                      (isNumber(row->value("CFDStatusCancelledID"), 0) || isNumber(row->value("CFDStatusCancelledID"), 3));
    row->close();
    return done;
}

bool companyOnTest(db::Connection& server, std::int32_t businessEntityId) {
    auto row = server.openRecordset(
        "SELECT CFDOnTest FROM orgBusinessEntity WHERE BusinessEntityID=" + std::to_string(businessEntityId),
        db::CursorKind::Keyset, db::LockKind::ReadOnly);
    const bool onTest = !row->eof() && core::toNumber(row->value("CFDOnTest")) != 0;
    row->close();
    return onTest;
}

bool isMarkedCanceled(const db::Recordset& document) {
    return document.hasField("Canceled") && isTrue(document.value("Canceled"));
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

// The server issued the document before the host learnt of it: the host records the issue, so
// that its cancellation can go.
void recordIssued(db::Connection& host, const StatusRow& status) {
    auto row = status.open(host);
    row->setValue("CFDStatusID", std::int16_t{3});
    row->setValue("CFDStatusError", Variant::null());
    row->update();
    row->close();
}

// A cancelled document that has not been issued is never issued. When it never reached the
// server there is nothing left to cancel: its cancellation is recorded as done and the issue it
// may have been queued for is dropped. When the server has its row (handed over, refused or left
// incomplete), the host takes the statuses the server holds; a cancellation still wanted goes
// once the issue is done, when a later run queues it again.
void settleUnissuedCancellation(db::Connection& host, const StatusRow& status, const db::Recordset* server) {
    auto row = status.open(host);
    if (!server) {
        if (core::toNumber(row->value("CFDStatusID")) == 1) {
            row->setValue("CFDStatusID", std::int16_t{0});
            row->setValue("CFDStatusError", Variant::null());
        }
        row->setValue("CFDStatusCancelledID", std::int16_t{3});
        row->setValue("CFDStatusCancelledError", Variant::null());
    } else {
        row->setValue("CFDStatusID", server->value("CFDStatusID"));
        row->setValue("CFDStatusError", nullIfBlank(server->value("CFDStatusError")));
        row->setValue("CFDStatusCancelledID", server->value("CFDStatusCancelledID"));
        row->setValue("CFDStatusCancelledError", nullIfBlank(server->value("CFDStatusCancelError")));
    }
    row->update();
    row->close();
}

// The server row of the company, document and type; a row of another company or type is never
// touched.
std::string serverRowQuery(std::int32_t businessEntityId, std::int16_t type, std::int32_t id) {
    return "SELECT * FROM docDocumentCFD WHERE BusinessEntityID=" + std::to_string(businessEntityId) +
           " AND DocumentID=" + std::to_string(id) + " AND DocumentTypeID=" + std::to_string(type);
}

bool upload(const Session& session, std::int16_t type, std::int32_t id, bool forceProcess) {
    db::Connection& host = core::requireConnection(session.conn);
    const std::int32_t businessEntity = businessEntityId(session.conn);
    if (businessEntity == 0) {
        reportCompanyNotRegistered();
        return false;
    }
    const StatusRow status(type, id);
    if (isDone(host, status)) return false;

    db::ConnectionRef server = cfdServerConnection(session.conn);
    const bool onTest = companyOnTest(*server, businessEntity);
    // One upload is one transaction on the server: the issuing process and the other hosts see
    // the row, its lines and its hand-over together or not at all.
    db::Transaction transaction(*server);
    auto serverRow = server->openRecordset(serverRowQuery(businessEntity, type, id), db::CursorKind::Keyset,
                                           db::LockKind::Optimistic);
    const bool hasRow = !serverRow->eof();
    if (hasRow) {
        const double hostCancel = core::toNumber(core::lookupField(
            session.conn, "CFDStatusCancelledID", status.table, db::quoteName(status.key) + "=" + std::to_string(id)));
        if (hostCancel == 1 && isNumber(serverRow->value("CFDStatusCancelledID"), 3)) {
            // The server has cancelled it already: the host only learns so.
            host.execute("UPDATE " + db::quoteName(status.table) +
                         " SET CFDStatusCancelledError=Null, CFDStatusCancelledID=3 WHERE " + db::quoteName(status.key) +
                         "=" + std::to_string(id));
            return false;
        }
        if (hostCancel != 1 && isNumber(serverRow->value("CFDStatusID"), 3)) {
            ui::messageBox("Esta factura (ID" + std::to_string(id) + ") ya ha sido procesada y no puede volverse a procesar",
                           ui::Buttons::OK, ui::Icon::Information, "Advertencia");
            return false;
        }
    }

    auto document = host.openRecordset(headerQuery(type, id));
    if (isMarkedCanceled(*document) && !isNumber(document->value("CFDStatusID"), 3)) {
        if (!hasRow || !isNumber(serverRow->value("CFDStatusID"), 3)) {
            settleUnissuedCancellation(host, status, hasRow ? serverRow.get() : nullptr);
            return false;
        }
        recordIssued(host, status);
        document = host.openRecordset(headerQuery(type, id));
    }
    const bool cancellation = isCancellation(*document);
    if (cancellation && !hasRow) {
        // Issued some other way (or under another type): this server cannot cancel it.
        ui::messageBox("El documento (ID" + std::to_string(id) +
                           ") no está en el servidor de facturación electrónica: no se puede enviar su cancelación",
                       ui::Buttons::OK, ui::Icon::Information, "Advertencia");
        return false;
    }

    if (!hasRow) serverRow->addNew();
    serverRow->setValue("UserName", "admin");
    std::optional<UploadDocument> issue;
    if (cancellation) {
        markPendingCancellation(*serverRow, *document);
    } else {
        issue.emplace(UploadDocument{session, host, *serverRow, *document, type, id, businessEntity, onTest});
        writeIssueHeader(*issue);
    }
    serverRow->update();
    const std::int32_t documentCfdId = serverRow->value("DocumentCFDID").toLong();
    serverRow->close();

    if (issue) rewriteLines(*issue, documentCfdId);
    const std::string handOver = cancellation ? "UPDATE docDocumentCFD SET CFDStatusCancelledID = 2 WHERE "
                                                "CFDStatusCancelledID = -2 AND DocumentCFDID="
                                              : "UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE CFDStatusID = -2 AND "
                                                "DocumentCFDID=";
    server->execute(handOver + std::to_string(documentCfdId));
    transaction.commit();
    // The host is told only what was handed over.
    moveQueuedStatuses(host, status, 2, cancellation ? Statuses::Cancel : Statuses::Issue);
    if (forceProcess) requestImmediateProcessing(*server);
    return true;
}

}  // namespace

bool sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess) {
    try {
        return upload(session, documentType, documentId, forceProcess);
    } catch (const std::exception& failure) {
        ui::setBusyPointer(false);
        ui::inform(describeFailure(failure), core::componentName());
        // Back to "not submitted": the next run queues the document again. The server kept
        // nothing of this upload. A failure here reaches the caller.
        if (isCFDDocumentType(documentType))
            moveQueuedStatuses(core::requireConnection(session.conn), StatusRow(documentType, documentId), 0,
                               Statuses::Both);
        return false;
    }
}

}  // namespace cfd
