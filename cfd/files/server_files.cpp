#include "cfd/files/server_files.h"

#include <string>

#include "cfd/server_connection.h"
#include "core/to_number.h"

namespace cfd::files {

using automation::Variant;

bool ServerFile::withoutFolio() const { return core::toNumber(Variant(folio.textOr(""))) == 0; }

bool ServerFile::contentMissing() const {
    if (content.isEmptyOrNull()) return true;
    if (const auto* bytes = content.get<automation::Bytes>()) return bytes->empty();
    return content.toText().empty();
}

std::optional<ServerFile> readServerFile(db::Connection* hostConn, std::string_view column, std::int16_t documentType,
                                         std::int32_t businessEntityId, std::int32_t documentId) {
    std::optional<ServerFile> file;
    withCFDServerConnection(hostConn, [&](db::Connection& server) {
        // Both the column and the numbers are the caller's own values, never outside text.
        auto row = server.openRecordset("SELECT " + std::string(column) +
                                        ", CFDFolio FROM docDocumentCFD WHERE DocumentTypeID=" +
                                        std::to_string(documentType) + " AND BusinessEntityID=" +
                                        std::to_string(businessEntityId) + " AND DocumentID=" + std::to_string(documentId));
        if (!row->eof()) file = ServerFile{row->value(column), row->value("CFDFolio")};
        row->close();
    });
    return file;
}

}  // namespace cfd::files
