#include "cfd/files_due.h"

#include <exception>

#include "core/to_number.h"
#include "platform/db/names.h"

namespace cfd {

namespace {

constexpr const char* Table = "tvCFDFilesDue";

std::string documentCondition(std::int16_t documentType, std::int32_t documentId) {
    return "DocumentTypeID=" + std::to_string(documentType) + " AND DocumentID=" + std::to_string(documentId);
}

}  // namespace

void ensureFilesDueTable(db::Connection& host) {
    if (host.hasTable(Table)) return;
    try {
        host.execute(std::string("CREATE TABLE ") + Table +
                     " (DocumentTypeID SMALLINT NOT NULL, DocumentID INTEGER NOT NULL, "
                     "PRIMARY KEY (DocumentTypeID, DocumentID))");
    } catch (const std::exception&) {
        if (!host.hasTable(Table)) throw;  // another desk made it first otherwise
    }
}

std::string filesDueCondition(const std::string& key, const std::vector<std::int16_t>& types) {
    std::string list;
    for (const std::int16_t type : types) list += (list.empty() ? "" : ",") + std::to_string(type);
    return db::quoteName(key) + " IN (SELECT DocumentID FROM " + Table + " WHERE DocumentTypeID IN(" + list + "))";
}

bool filesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    ensureFilesDueTable(host);
    return core::toNumber(host.scalar(std::string("SELECT count(*) FROM ") + Table + " WHERE " +
                                      documentCondition(documentType, documentId))) > 0;
}

void markFilesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    if (filesDue(host, documentType, documentId)) return;
    host.execute(std::string("INSERT INTO ") + Table + " (DocumentTypeID, DocumentID) VALUES (" +
                 std::to_string(documentType) + ", " + std::to_string(documentId) + ")");
}

void markFilesIn(db::Connection& host, std::int16_t documentType, std::int32_t documentId) {
    ensureFilesDueTable(host);
    host.execute(std::string("DELETE FROM ") + Table + " WHERE " + documentCondition(documentType, documentId));
}

}  // namespace cfd
