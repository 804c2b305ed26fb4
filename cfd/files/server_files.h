#pragma once
// The stamped files the issuing process keeps on the CFD server, one row per document and
// company in docDocumentCFD.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/connection.h"

namespace cfd::files {

struct ServerFile {
    automation::Variant content;  // the file's bytes; Null when the server has none
    automation::Variant folio;    // the number the server gave the document

    // The server gave the document no number: its files are not there yet.
    bool withoutFolio() const;
    // Null or no bytes.
    bool contentMissing() const;
};

// The column (CFDFileXML or CFDFilePDF) and folio of the document; nullopt when the server has
// no row for it. Read on the thread's CFD server connection, opened (or opened anew, when its
// link is gone) as needed; failures of the query are raised.
std::optional<ServerFile> readServerFile(db::Connection* hostConn, std::string_view column, std::int16_t documentType,
                                         std::int32_t businessEntityId, std::int32_t documentId);

}  // namespace cfd::files
