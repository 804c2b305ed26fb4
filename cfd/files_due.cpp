#include "cfd/files_due.h"

#include <exception>

#include "cfd/document_tables.h"
#include "core/data_access.h"
#include "core/to_number.h"
#include "platform/db/names.h"

namespace cfd {

namespace {

constexpr const char* Table = "tvCFDFilesDue";

std::string documentCondition(std::int16_t documentType, std::int32_t documentId) {
    return "DocumentTypeID=" + std::to_string(documentType) + " AND DocumentID=" + std::to_string(documentId);
}

void ensureTable(db::Connection& host) {
    if (host.hasTable(Table)) return;
    try {
        host.execute(std::string("CREATE TABLE ") + Table +
                     " (DocumentTypeID SMALLINT NOT NULL, DocumentID INTEGER NOT NULL, "
                     "PRIMARY KEY (DocumentTypeID, DocumentID))");
    } catch (const std::exception&) {
        if (!host.hasTable(Table)) throw;  // another desk made it first otherwise
    }
}

// Done without its data, as an earlier version left it: no seal of its own, and no stamp data in
// its detail row or the note that version wrote while it meant to try again.
std::string leftBehindCondition(db::Connection& host, const std::string& table, const std::string& key) {
    const std::string detail = table + "CFD";
    std::string withoutData = "CFDStatusError LIKE '%se volver_ a intentar%'";
    if (core::tableHasField(&host, "CFDSello", detail))
        withoutData += " OR " + db::quoteName(key) + " NOT IN (SELECT " + db::quoteName(key) + " FROM " +
                       db::quoteName(detail) + " WHERE CFDSello Is Not Null AND CFDSello<>'')";
    return "(CFDStatusID=3 AND (CFDSello Is Null OR CFDSello='') AND (" + withoutData + "))";
}

}  // namespace

std::string filesOwedCondition(db::Connection& host, const std::string& table, const std::string& key,
                               const std::vector<std::int16_t>& types) {
    std::string condition = leftBehindCondition(host, table, key);
    if (!host.hasTable(Table)) return condition;
    std::string list;
    for (const std::int16_t type : types) list += (list.empty() ? "" : ",") + std::to_string(type);
    return "(" + db::quoteName(key) + " IN (SELECT DocumentID FROM " + Table + " WHERE DocumentTypeID IN(" + list +
           ")) OR " + condition + ")";
}

bool filesOwed(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    const auto tables = documentTables(documentType);
    const std::string table(tables.info.table);
    const std::string key(tables.info.keyField);
    return core::toNumber(host.scalar("SELECT count(*) FROM " + db::quoteName(table) + " WHERE " + db::quoteName(key) +
                                      "=" + std::to_string(documentId) + " AND " +
                                      filesOwedCondition(host, table, key, {documentType}))) > 0;
}

void markFilesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    ensureTable(host);
    if (core::toNumber(host.scalar(std::string("SELECT count(*) FROM ") + Table + " WHERE " +
                                   documentCondition(documentType, documentId))) > 0)
        return;
    host.execute(std::string("INSERT INTO ") + Table + " (DocumentTypeID, DocumentID) VALUES (" +
                 std::to_string(documentType) + ", " + std::to_string(documentId) + ")");
}

void markFilesIn(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    if (!host.hasTable(Table)) return;
    host.execute(std::string("DELETE FROM ") + Table + " WHERE " + documentCondition(documentType, documentId));
}

}  // namespace cfd
