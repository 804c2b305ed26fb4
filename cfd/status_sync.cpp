#include "cfd/status_sync.h"

#include "cfd/document_tables.h"
#include "cfd/server_connection.h"
#include "cfd/stamp_import.h"
#include "cfd/values.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "platform/db/names.h"
#include "platform/ui/message_box.h"

namespace cfd {

using automation::Variant;

namespace {

constexpr std::int16_t documentTypes[] = {core::DocumentType::Invoice, core::DocumentType::CreditNote,
                                          core::DocumentType::ChargeNote, core::DocumentType::FeeReceipt};

void copyWhenGiven(db::Recordset& row, std::string_view column, const Variant& value) {
    if (!value.isNull()) row.setValue(column, value);
}

// A status the host has queued (1) is a request the server has not received yet: the server's
// value would erase it.
void copyStatus(db::Recordset& row, std::string_view status, std::string_view error, const Variant& serverStatus,
                const Variant& serverError) {
    if (isNumber(row.value(status), 1)) return;
    row.setValue(status, serverStatus);
    row.setValue(error, nullIfBlank(serverError));
}

void copyServerStatus(db::Connection* conn, db::Recordset& row, std::int32_t& documentId, std::int16_t type) {
    // Without a company there is no row of this host's own to read.
    const std::int32_t company = businessEntityId(conn);
    if (company == 0) return;
    db::ConnectionRef server = cfdServerConnection(conn);
    auto result = server->openRecordset(
        "SELECT CFDStatusID, CFDStatusCancelledID, CFDStatusError, CFDStatusCancelError, DateDocument, CFDFolio, "
        "CFDSerial, CFDFileXML, CFDFileHTML FROM docDocumentCFD WHERE BusinessEntityID=" +
            std::to_string(company) + " AND DocumentID = " + std::to_string(documentId) +
            " AND DocumentTypeID=" + std::to_string(type),
        db::CursorKind::Keyset, db::LockKind::ReadOnly);
    if (result->eof()) return;

    copyStatus(row, "CFDStatusID", "CFDStatusError", result->value("CFDStatusID"), result->value("CFDStatusError"));
    copyStatus(row, "CFDStatusCancelledID", "CFDStatusCancelledError", result->value("CFDStatusCancelledID"),
               result->value("CFDStatusCancelError"));
    if (isCFDDocumentType(type)) {
        const auto tables = documentTables(type);
        copyWhenGiven(row, tables.dateColumn, result->value("DateDocument"));
        copyWhenGiven(row, tables.info.numberField, result->value("CFDFolio"));
        if (type == core::DocumentType::Invoice)
            copyWhenGiven(row, tables.info.seriesField, result->value("CFDSerial"));
    }
    // A document done on the server is done on the host only once its stamp data is in: until
    // then it stays handed over, so that the next pull-back picks it up and imports again.
    const bool stampDue = isNumber(row.value("CFDStatusID"), 3) && row.value("CFDSello").textOr("").empty();
    if (stampDue) row.setValue("CFDStatusID", std::int16_t{2});
    row.update();  // the file names of the stamp import are built from the number saved here

    documentId = row.value(core::getDocumentKeyField(type)).toLong();
    if (stampDue) {
        try {
            importStamp(conn, *result, type, documentId);
        } catch (const std::exception& failure) {
            automation::raise(automation::errors::ObjectError,
                              "El documento " + std::to_string(documentId) +
                                  " ya fue emitido en el servidor de CFD, pero no se pudieron traer sus archivos de "
                                  "timbre; se volverá a intentar en la siguiente actualización. " +
                                  describeFailure(failure));
        }
        row.setValue("CFDStatusID", std::int16_t{3});
    }
    row.update();
    result->close();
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

void refreshCFDStatusFromServer(db::Connection* conn) {
    for (const std::int16_t type : documentTypes) {
        const std::string table = core::getDocumentTableName(type);
        pullBack(conn,
                 "SELECT * FROM " + db::quoteName(table) +
                     " WHERE CFDStatusID IN(2,-1,-2) OR CFDStatusCancelledID IN(-1,2,-2)",
                 core::getDocumentKeyField(type), type);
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
        copyServerStatus(conn, row, documentId, documentType);
    } catch (const std::exception& failure) {
        ui::inform(describeFailure(failure), "SetCFDStatus");
    }
}

}  // namespace cfd
