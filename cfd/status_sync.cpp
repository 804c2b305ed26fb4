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

// Writes the done document's files and stamp data; its CFDSello says they are in. While they
// cannot be, the document stays among those whose files are due (files_due.h), its error text
// keeps the reason, and the user is told the first time only (once per run for all such
// documents: run_notices.h), while every pull-back tries again.
void importFiles(db::Connection* conn, db::Recordset& row, const db::Recordset& server, std::int16_t type,
                 std::int32_t documentId, bool toldBefore) {
    db::Connection& host = core::requireConnection(conn);
    try {
        row.setValue("CFDSello", importStamp(conn, server, type, documentId));
        row.update();
        markFilesIn(host, type, documentId);
    } catch (const std::exception& failure) {
        if (isLockedByAnother(failure)) throw;  // another run's, not the files'
        const std::string reason = clerkWords(failure);
        row.setValue("CFDStatusError", "El documento " + std::to_string(documentId) +
                                           " ya fue emitido en el servidor de CFD, pero no se pudieron traer sus "
                                           "archivos de timbre; se volverá a intentar en la siguiente actualización. " +
                                           reason);
        row.update();
        markFilesDue(host, type, documentId);
        if (!toldBefore) note(Notice::FilesNotBroughtIn, documentId, reason);
    }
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
    // The files come in when the document becomes done, and again only while they are due.
    const bool wasDone = isNumber(row.value("CFDStatusID"), 3);
    const bool due = isCFDDocumentType(type) && filesDue(host, type, documentId);
    withCFDServerConnection(conn, [&](db::Connection& server) {
        auto result = server.openRecordset(serverRowQuery(company, type, documentId), db::CursorKind::Keyset,
                                           db::LockKind::ReadOnly);
        if (result->eof()) return;

        copyStatus(row, "CFDStatusID", "CFDStatusError", result->value("CFDStatusID"), result->value("CFDStatusError"),
                   queued);
        copyStatus(row, "CFDStatusCancelledID", "CFDStatusCancelledError", result->value("CFDStatusCancelledID"),
                   result->value("CFDStatusCancelError"), queued);
        if (isCFDDocumentType(type)) {
            const auto tables = documentTables(type);
            copyWhenGiven(row, tables.dateColumn, result->value("DateDocument"));
            copyWhenGiven(row, tables.info.numberField, result->value("CFDFolio"));
            if (type == core::DocumentType::Invoice)
                copyWhenGiven(row, tables.info.seriesField, result->value("CFDSerial"));
        }
        row.update();  // the file names of the stamp import are built from the number saved here

        documentId = row.value(core::getDocumentKeyField(type)).toLong();
        if (isNumber(row.value("CFDStatusID"), 3) && (!wasDone || due)) {
            if (isBlank(row.value("CFDSello")))
                importFiles(conn, row, *result, type, documentId, due);
            else if (due)
                markFilesIn(host, type, documentId);  // brought in some other way meanwhile
        }
        result->close();
    });
}

void pullBack(db::Connection* conn, const std::string& sql, const std::string& key, std::int16_t type) {
    auto rows = core::requireConnection(conn).openRecordset(sql, db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    for (; !rows->eof(); rows->moveNext()) {
        std::int32_t documentId = rows->value(key).toLong();
        setCFDStatus(conn, *rows, documentId, type);
    }
    rows->close();
}

}  // namespace

std::string pullBackCondition(db::Connection* conn, const std::string& table, const std::string& key,
                              const std::vector<std::int16_t>& types) {
    ensureFilesDueTable(core::requireConnection(conn));
    return "((CFDStatusID IN(2,-1,-2) OR CFDStatusCancelledID IN(-1,2,-2) OR " + filesDueCondition(key, types) +
           ") AND NOT (" + cfdiStampedCondition(conn, table, key) + "))";
}

void refreshCFDStatusFromServer(db::Connection* conn) {
    for (const std::int16_t type : documentTypes) {
        const std::string table = core::getDocumentTableName(type);
        const std::string key = core::getDocumentKeyField(type);
        pullBack(conn, "SELECT * FROM " + db::quoteName(table) + " WHERE " + pullBackCondition(conn, table, key, {type}),
                 key, type);
    }
}

void refreshDocumentCFDStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    const std::string key = core::getDocumentKeyField(documentType);
    pullBack(conn,
             "SELECT * FROM " + db::quoteName(core::getDocumentTableName(documentType)) + " WHERE " +
                 db::quoteName(key) + " =" + std::to_string(documentId),
             key, documentType);
}

void setCFDStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t documentType) {
    try {
        copyServerStatus(conn, row, documentId, documentType, Queued::Kept);
    } catch (const std::exception& failure) {
        if (asServerOutOfReach(failure)) throw;  // the run stops there
        if (isLockedByAnother(failure))
            noteHeldByAnotherRun(documentId);
        else
            ui::inform(clerkWords(failure), "SetCFDStatus");
    }
}

void takeServerStatus(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    auto row = core::requireConnection(conn).openRecordset(headerQuery(documentType, documentId),
                                                           db::CursorKind::ForwardOnly, db::LockKind::Optimistic);
    if (!row->eof()) copyServerStatus(conn, *row, documentId, documentType, Queued::Replaced);
    row->close();
}

}  // namespace cfd
