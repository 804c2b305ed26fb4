#pragma once
// Tivoran.clsMain: prints labels from a template and the records of a table or query. The
// object keeps nothing between calls.

#include <cstdint>
#include <string>

#include "platform/automation/object.h"
#include "platform/db/database.h"

namespace labels {

class clsMain : public automation::Object {
public:
    const automation::ClassInfo& classInfo() const override;

    // Labels over an open database (the DAO view, or a connection seen through it). Raises
    // nothing; see printBarCode.
    void PrintBarCode(const std::string& sFile, std::int16_t NbrCopies, const automation::Variant& DB,
                      const std::string& TableOrQuery, const std::string& PrinterName = {});
    // Labels over the database file at DBFile; a file that does not exist does nothing. A file
    // that cannot be opened raises.
    void PrintBarCode2(const std::string& sFile, std::int16_t NbrCopies, const std::string& DBFile,
                       const std::string& TableOrQuery, const std::string& PrinterName = {});
};

// The database a caller hands over; nullptr for anything else.
db::DatabaseRef databaseOf(const automation::Variant& DB);

}  // namespace labels
