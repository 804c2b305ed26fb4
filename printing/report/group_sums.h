#pragma once
// Totals of a group: over the rows of the report's query that share the current record's
// values of this group's column and of every group before it.
//
// All totals of a report come from one scan of the query, made when the first group header
// asks for its totals: each row adds its values to the running totals of every group level
// under the key its group columns give, so the cost grows with the rows, not with the groups.
// The scan reads rows one at a time and only the columns it needs; it keeps one total per
// group, never the rows.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "printing/report/record.h"
#include "printing/report/section.h"

namespace report {

class GroupSums {
public:
    // sql is the report's query without its ORDER BY; sections are the template's.
    GroupSums(db::Database& database, std::string sql, Sections& sections);

    // Sets the Total of every SumField of group for the rows that match current. A column
    // matches by its type in the records: texts and numbers compare equal, a date matches the
    // whole day whatever the stored form, a Boolean by its truth value, Null matches Null;
    // binary and GUID columns match any row. A Null or non-numeric value adds nothing.
    // Raises for a group or summed column the records lack, or a query the engine rejects.
    void compute(Section& group, const Record& current);

private:
    struct Level {
        Section* group = nullptr;
        std::size_t columns = 0;          // the group columns that make its key: the first n
        std::vector<std::shared_ptr<SumField>> fields;  // its SumFields, in their order
        std::vector<std::string> summed;  // their column names
        std::unordered_map<std::string, std::vector<double>> totals;
    };

    void gather(const Record& current);
    const std::string& keyOf(const Record& record, std::size_t columns);

    db::Database& database_;
    std::string sql_;
    std::vector<std::string> groupColumns_;  // every group's column, outermost first
    std::vector<db::FieldType> types_;       // their types in the report's records
    std::vector<Level> levels_;              // the groups that have totals
    bool gathered_ = false;
    std::string key_, part_;  // kept for every key made
};

// The part of a group key that one column's value gives (empty for a column that matches any
// row). Equal keys for values that the group comparison takes as equal. A column of unknown
// type (a computed one) is compared as its values' own type.
std::string groupKeyPart(const automation::Variant& value, db::FieldType type);

}  // namespace report
