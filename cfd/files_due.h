#pragma once
// Which documents the CFD road has seen issued on the server without having brought their
// stamp files in yet. The road alone writes it, in a table of its own in the host database
// (tvCFDFilesDue, created when missing), so that the pull-back revisits only the documents it
// issued itself, and a document whose files are in (or that was issued before the table
// existed) is never visited for its files again.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace cfd {

// Creates the table when the host database does not have it yet.
void ensureFilesDueTable(db::Connection& host);

// A condition in the host dialect on a document table's key column: the document's files are
// due under one of the types.
std::string filesDueCondition(const std::string& key, const std::vector<std::int16_t>& types);

bool filesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId);
void markFilesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId);
void markFilesIn(db::Connection& host, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
