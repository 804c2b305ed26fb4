#include "cfd/cfdi_stamped.h"

#include "cfd/call_memo.h"
#include "cfd/run_notices.h"
#include "cfd/server_connection.h"
#include "core/data_access.h"
#include "core/documents.h"
#include "core/thread_state.h"
#include "core/to_number.h"
#include "platform/db/names.h"

namespace cfd {

std::string cfdiStampedCondition(db::Connection* conn, const std::string& table, const std::string& key) {
    const std::string detail = table + "CFD";
    const bool stampColumns = remembered("columns/" + detail + "/PAC,CFDIFolioFiscal", [&] {
                                  return automation::Variant(core::tableHasField(conn, "PAC", detail) &&
                                                             core::tableHasField(conn, "CFDIFolioFiscal", detail));
                              }).toBool();
    if (!stampColumns) return "0=1";
    return db::quoteName(key) + " IN (SELECT " + db::quoteName(key) + " FROM " + db::quoteName(detail) +
           " WHERE PAC>=1 AND CFDIFolioFiscal Is Not Null AND CFDIFolioFiscal<>'')";
}

bool isStampedByCfdiComponent(db::Connection* conn, const std::string& table, const std::string& key,
                              std::int32_t documentId) {
    if (table.empty()) return false;  // not a document type of the CFD road
    return core::toNumber(core::requireConnection(conn).scalar(
               "SELECT count(*) FROM " + db::quoteName(table) + " WHERE " + db::quoteName(key) + "=? AND " +
                   cfdiStampedCondition(conn, table, key),
               {automation::Variant(documentId)})) > 0;
}

bool leftToCfdiComponent(db::Connection* conn, std::int16_t documentType, std::int32_t documentId) {
    if (!isStampedByCfdiComponent(conn, core::getDocumentTableName(documentType), core::getDocumentKeyField(documentType),
                                  documentId))
        return false;
    const std::int32_t company = businessEntityId(conn);
    if (company == 0) return true;
    bool serverHasRow = false;
    withCFDServerConnection(conn, [&](db::Connection& server) {
        serverHasRow = !server
                            .scalar("SELECT DocumentCFDID FROM docDocumentCFD WHERE BusinessEntityID=" +
                                    std::to_string(company) + " AND DocumentID=" + std::to_string(documentId) +
                                    " AND DocumentTypeID=" + std::to_string(documentType))
                            .isNull();
    });
    if (serverHasRow) note(Notice::StampedAsCfdi, documentId);
    return true;
}

}  // namespace cfd
