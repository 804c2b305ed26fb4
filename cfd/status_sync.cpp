#include "cfd/status_sync.h"

#include "cfd/cfdi_stamped.h"
#include "cfd/files_due.h"
#include "cfd/run_notices.h"
#include "cfd/document_tables.h"
#include "cfd/server_connection.h"
#include "cfd/stamp_import.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr std::int16_t documentTypes[] = {core::DocumentType::Invoice, core::DocumentType::CreditNote,
                                          core::DocumentType::ChargeNote, core::DocumentType::FeeReceipt};

enum class Queued { Kept, Replaced };

void copyWhenGiven(db::Recordset& row, std::string_view column, const Variant& value) {
    if (!value.isNull()) row.setValue(column, value);
}

// A status the host has queued (1) is a request the server has not received yet: the server's
// value would erase it, unless the server has it already.
void copyStatus(db::Recordset& row, std::string_view status, std::string_view error, const Variant& serverStatus,
                const Variant& serverError, Queued queued) {
    if (queued == Queued::Kept && isNumber(row.value(status), 1)) return;
    row.setValue(status, serverStatus);
    row.setValue(error, nullIfBlank(serverError));
}

// The server row's outcome, into the host row's pending edit.
void applyServerValues(db::Recordset& row, const db::Recordset& server, std::int16_t type, Queued queued) {
    copyStatus(row, "CFDStatusID", "CFDStatusError", server.value("CFDStatusID"), server.value("CFDStatusError"), queued);
    copyStatus(row, "CFDStatusCancelledID", "CFDStatusCancelledError", server.value("CFDStatusCancelledID"),
               server.value("CFDStatusCancelError"), queued);
    if (isCFDDocumentType(type)) {
        const auto tables = documentTables(type);
        copyWhenGiven(row, tables.dateColumn, server.value("DateDocument"));
        copyWhenGiven(row, tables.info.numberField, server.value("CFDFolio"));
        if (type == core::DocumentType::Invoice) copyWhenGiven(row, tables.info.seriesField, server.value("CFDSerial"));
    }
}

std::string filesNotBroughtInNote(std::int32_t documentId, const std::string& reason) {
    return "El documento " + std::to_string(documentId) +
           " ya fue emitido en el servidor de CFD, pero no se pudieron traer sus archivos de timbre; se volverá a "
           "intentar en la siguiente actualización. " +
           reason;
}

// What the document was before the copy.
struct Before {
    bool done;        // issued on the host already
    bool owing;       // its files owed (files_due.h)
    bool toldBefore;  // owing, with the reason already in its error text
};

// An issued document whose files come in now. Its status and every stamp datum the server row
// holds are written together, in one transaction of the host: the seal of the XML, once the
// server holds the XML, becomes the document's own CFDSello whether or not its HTML is in. What
// the server does not hold yet (or a file that cannot be written) is owed: the document is
// marked as owing it (files_due.h), the reason goes into its error text (told the first time
// only, once per run for all such documents: run_notices.h), and every later pull-back tries
// again. A failure of the host's own leaves the document done with the mark and the reason, so
// that nothing leaves it done without its data and unmarked. Another run holding the host past
// the wait writes nothing of it: a document not yet done here stays pending for the next
// pull-back; one done before keeps owing its files.
void takeIssued(db::Connection* conn, db::Recordset& row, const db::Recordset& server, std::int16_t type,
                std::int32_t documentId, Queued queued, const Before& before) {
    db::Connection& host = core::requireConnection(conn);
    std::string owed;
    try {
        db::Transaction transaction(host);
        row.update();  // the file names of the stamp import are built from the number saved here
        StampImport stamp = importStamp(conn, server, type, documentId);
        if (stamp.xmlIn) row.setValue("CFDSello", stamp.seal);
        owed = std::move(stamp.owed);
        if (!owed.empty()) row.setValue("CFDStatusError", filesNotBroughtInNote(documentId, owed));
        row.update();
        if (owed.empty())
            markFilesIn(host, type, documentId);
        else
            markFilesDue(host, type, documentId);
        transaction.commit();
    } catch (const std::exception& failure) {
        row.cancelUpdate();  // nothing of the rolled-back edit may go with what follows
        if (isLockedByAnother(failure)) {
            if (!before.done) throw;  // another run's, not the files'
            note(Notice::FilesNotBroughtIn, documentId, clerkWords(failure));
            return;
        }
        owed = clerkWords(failure);
        applyServerValues(row, server, type, queued);
        row.setValue("CFDStatusError", filesNotBroughtInNote(documentId, owed));
        db::Transaction transaction(host);
        row.update();
        markFilesDue(host, type, documentId);
        transaction.commit();
    }
    if (!owed.empty() && !before.toldBefore) note(Notice::FilesNotBroughtIn, documentId, owed);
}

std::string serverRowQuery(std::int32_t company, std::int16_t type, std::int32_t documentId) {
    return "SELECT CFDStatusID, CFDStatusCancelledID, CFDStatusError, CFDStatusCancelError, DateDocument, CFDFolio, "
           "CFDSerial, CFDFileXML, CFDFileHTML FROM docDocumentCFD WHERE BusinessEntityID=" +
           std::to_string(company) + " AND DocumentID = " + std::to_string(documentId) +
           " AND DocumentTypeID=" + std::to_string(type);
}

void copyServerStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t type,
                      Queued queued) {
    // Without a company there is no row of this host's own to read.
    const std::int32_t company = businessEntityId(conn);
    if (company == 0) return;
    if (leftToCfdiComponent(conn, type, documentId)) return;
    db::Connection& host = core::requireConnection(conn);
    // The files come in when the document becomes done, and again only while they are owed.
    Before before{isNumber(row.value("CFDStatusID"), 3), false, false};
    before.owing = isCFDDocumentType(type) && filesOwed(host, type, documentId);
    before.toldBefore = before.owing && !isBlank(row.value("CFDStatusError"));
    withCFDServerConnection(conn, [&](db::Connection& server) {
        auto result = server.openRecordset(serverRowQuery(company, type, documentId), db::CursorKind::Keyset,
                                           db::LockKind::ReadOnly);
        if (result->eof()) return;

        applyServerValues(row, *result, type, queued);
        documentId = row.value(core::getDocumentKeyField(type)).toLong();
        const bool issued = isNumber(row.value("CFDStatusID"), 3);
        // A document owing some of its files may carry its seal already (its XML came first).
        if (issued && (before.owing || (!before.done && isBlank(row.value("CFDSello")))))
            takeIssued(conn, row, *result, type, documentId, queued, before);
        else
            row.update();
        result->close();
        noteRecorded(documentId);
    });
}

// What becomes of a failure of one document's copy.
enum class Failures { Shown, Raised };

void copyOrTell(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t type,
                Failures failures) {
    try {
        copyServerStatus(conn, row, documentId, type, Queued::Kept);
    } catch (const std::exception& failure) {
        if (asServerOutOfReach(failure)) throw;  // the run stops there
        // Nothing of the document was written: the next pull-back takes it.
        if (isLockedByAnother(failure))
            note(Notice::StatusNotRecorded, documentId);
        else if (failures == Failures::Raised)
            throw;
        else
            ui::inform(clerkWords(failure), "SetCFDStatus");
    }
}

void pullBack(db::Connection* conn, const std::string& sql, const std::string& key, std::int16_t type,
              Failures failures) {
    auto rows = core::requireConnection(conn).openRecordset(sql, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    for (; !rows->eof(); rows->moveNext()) {
        std::int32_t documentId = rows->value(key).toLong();
        copyOrTell(conn, *rows, documentId, type, failures);
    }
    rows->close();
}

std::string documentQuery(std::int16_t documentType, std::int32_t documentId) {
    return "SELECT * FROM " + db::quoteName(core::getDocumentTableName(documentType)) + " WHERE " +
           db::quoteName(core::getDocumentKeyField(documentType)) + " =" + std::to_string(documentId);
}

}  // namespace

std::string pullBackCondition(db::Connection* conn, const std::string& table, const std::string& key,
                              const std::vector<std::int16_t>& types) {
    return "((CFDStatusID IN(2,-1,-2) OR CFDStatusCancelledID IN(-1,2,-2) OR " +
           filesOwedCondition(core::requireConnection(conn), table, key, types) +
           ") AND NOT (" + cfdiStampedCondition(conn, table, key) + "))";
}

void refreshCFDStatusFromServer(db::Connection* conn) {
    for (const std::int16_t type : documentTypes) {
        const std::string table = core::getDocumentTableName(type);
        const std::string key = core::getDocumentKeyField(type);
        pullBack(conn, "SELECT * FROM " + db::quoteName(table) + " WHERE " + pullBackCondition(conn, table, key, {type}),
                 key, type, Failures::Shown);
    }
}

void refreshDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    pullBack(conn, documentQuery(documentType, documentId), core::getDocumentKeyField(documentType), documentType,
             Failures::Shown);
}

void pullDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    pullBack(conn, documentQuery(documentType, documentId), core::getDocumentKeyField(documentType), documentType,
             Failures::Raised);
}

void setCFDStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t documentType) {
    copyOrTell(conn, row, documentId, documentType, Failures::Shown);
}

void takeServerStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    auto row = core::requireConnection(conn).openRecordset(headerQuery(documentType, documentId),
                                                           db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    if (!row->eof()) copyServerStatus(conn, *row, documentId, documentType, Queued::Replaced);
    row->close();
}

}  // namespace cfd
