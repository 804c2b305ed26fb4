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

// The host row of the module's list that carries the document's statuses.
struct StatusRow {
    std::string table;
    std::string key;
    std::string query;

    StatusRow(const Session& session, std::int32_t documentId)
        : table(core::getModuleTableName(session.conn, session.moduleId)),
          key(core::getModuleFieldName(session.conn, session.moduleId)),
          query("SELECT * FROM " + db::quoteName(table) + " WHERE " + db::quoteName(key) + "=" +
                std::to_string(documentId)) {}

    db::RecordsetRef open(db::Connection& host) const {
        return host.openRecordset(query, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    }
};

// Moves the statuses that stand at `from` (1, queued) to `to`, clearing their error texts; the
// cancel status only for a row marked Canceled.
void moveQueuedStatuses(db::Connection& host, const StatusRow& status, double to) {
    auto row = status.open(host);
    if (core::toNumber(row->value("CFDStatusID")) == 1) {
        row->setValue("CFDStatusID", to);
        row->setValue("CFDStatusError", Variant::null());
    }
    if (row->hasField("Canceled") && isTrue(row->value("Canceled")) &&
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
    if (document.hasField("Canceled") && isTrue(document.value("Canceled")) &&
        isNumber(document.value("CFDStatusCancelledID"), 1))
        server.setValue("CFDStatusCancelledID", std::int16_t{-2});
}

void upload(const Session& session, std::int16_t type, std::int32_t id, bool forceProcess) {
    db::Connection& host = core::requireConnection(session.conn);
    const std::int32_t businessEntityId = wholeNumber(core::getParameter(session.conn, "BusinessEntityID"));
    const StatusRow status(session, id);
    if (isDone(host, status)) return;

    db::ConnectionRef server = cfdServerConnection(session.conn);
    const bool onTest = companyOnTest(*server, businessEntityId);
    const std::string serverKey = "BusinessEntityID=" + std::to_string(businessEntityId) +
                                  " AND DocumentID=" + std::to_string(id) + " AND DocumentTypeID=" + std::to_string(type);
    auto serverRow = server->openRecordset("SELECT * FROM docDocumentCFD WHERE " + serverKey, db::CursorKind::Keyset,
                                           db::LockKind::Optimistic);
    bool goesAhead = true;
    if (serverRow->eof()) {
        serverRow->addNew();
    } else {
        const double hostCancel = core::toNumber(core::lookupField(
            session.conn, "CFDStatusCancelledID", status.table, db::quoteName(status.key) + "=" + std::to_string(id)));
        if (hostCancel == 1 && isNumber(serverRow->value("CFDStatusCancelledID"), 3)) {
            // The server has cancelled it already: the host only learns so.
            host.execute("UPDATE " + db::quoteName(status.table) +
                         " SET CFDStatusCancelledError=Null, CFDStatusCancelledID=3 WHERE " + db::quoteName(status.key) +
                         "=" + std::to_string(id));
            goesAhead = false;
        } else if (hostCancel != 1 && isNumber(serverRow->value("CFDStatusID"), 3)) {
            ui::messageBox("Esta factura (ID" + std::to_string(id) + ") ya ha sido procesada y no puede volverse a procesar",
                           ui::Buttons::OK, ui::Icon::Information, "Advertencia");
            goesAhead = false;
        }
    }

    bool cancellation = false;
    std::int32_t documentCfdId = 0;
    std::optional<UploadDocument> issue;
    db::RecordsetRef document;
    if (goesAhead) {
        serverRow->setValue("UserName", "admin");
        document = host.openRecordset(headerQuery(type, id));
        cancellation = isCancellation(*document);
        if (!cancellation) {
            issue.emplace(UploadDocument{session, host, *serverRow, *document, type, id, businessEntityId, onTest});
            writeIssueHeader(*issue);
        }
        markPendingCancellation(*serverRow, *document);
        serverRow->update();
        documentCfdId = serverRow->value("DocumentCFDID").toLong();
    }
    serverRow->close();
    if (!goesAhead) return;

    if (issue) rewriteLines(*issue, documentCfdId);
    moveQueuedStatuses(host, status, 2);
    const std::string handOver = cancellation ? "UPDATE docDocumentCFD SET CFDStatusCancelledID = 2 WHERE "
                                                "CFDStatusCancelledID = -2 AND DocumentCFDID="
                                              : "UPDATE docDocumentCFD SET CFDStatusID = 2 WHERE CFDStatusID = -2 AND "
                                                "DocumentCFDID=";
    server->execute(handOver + std::to_string(documentCfdId));
    if (forceProcess) requestImmediateProcessing(*server);
}

}  // namespace

void sendCFD(const Session& session, std::int16_t documentType, std::int32_t documentId, bool forceProcess) {
    try {
        upload(session, documentType, documentId, forceProcess);
    } catch (const std::exception& failure) {
        ui::setBusyPointer(false);
        ui::inform(describeFailure(failure), core::componentName());
        // Back to "not submitted": the next run queues the document again and completes the
        // server row it may have left at -2. A failure here reaches the caller.
        moveQueuedStatuses(core::requireConnection(session.conn), StatusRow(session, documentId), 0);
    }
}

}  // namespace cfd
