#pragma once
// The report walk: the report header once, a group's header whenever its column changes, a
// detail row per record, a group's footer when its group ends, the report footer once.

#include <filesystem>
#include <string>

#include "platform/db/database.h"

namespace report {

// Builds the report text of templateFile over the rows of sql. With groups, the rows are
// ordered by the group columns (outermost first) and then by the query's own ORDER BY, which
// is cut from sql. An existing destination file is deleted. Raises on any failure: template,
// query, a group column the records lack, an empty result.
std::string buildReport(db::Database& database, std::string& sql, const std::filesystem::path& templateFile,
                        const std::filesystem::path& destination);

}  // namespace report
