#pragma once
// Which issued documents still owe their stamp files and stamp data. The road keeps the ones it
// saw issued without having brought them in, in a table of its own in the host database
// (tvCFDFilesDue, created the first time a document is marked, never on a read), so that the
// pull-back revisits only those. An earlier version kept no such table: the documents it left
// done without their data are found by what it left on them (issued, no CFDSello of their own,
// and either no stamp data in their detail row or its note "se volverá a intentar"). A document
// done with its data, whether the road or an earlier version brought it in, is never visited
// for it again.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace cfd {

// A condition in the host dialect on a document table (`table` with its key column): the
// document owes its files under one of the types.
std::string filesOwedCondition(db::Connection& host, const std::string& table, const std::string& key,
                               const std::vector<std::int16_t>& types);

// The document owes its files (as above); reads only.
bool filesOwed(db::Connection& host, std::int16_t documentType, std::int32_t documentId);

// Marks the document as owing its files (creating the table when missing), or its files as in.
void markFilesDue(db::Connection& host, std::int16_t documentType, std::int32_t documentId);
void markFilesIn(db::Connection& host, std::int16_t documentType, std::int32_t documentId);

}  // namespace cfd
