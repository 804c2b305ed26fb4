#pragma once
// Totals of a group: over the rows of the report's query that share the current record's
// values of this group's column and of every group before it.
//
// The totals come from the report's own walk: each record adds its values to the running
// totals of every group level under the key its group columns give, so the query is read once
// and the cost grows with the rows, not with the groups. A group header shows totals over rows
// that may still be ahead of it (a date group's total covers the whole day, whatever the time of
// day that started the header), so each tag that shows a total is left as a hole in the output
// and filled once the last record is added. Only one total per group and the holes are kept,
// never the rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "printing/report/column_total.h"
#include "printing/report/record.h"
#include "printing/report/section.h"
#include "printing/report/tags.h"

namespace report {

class GroupSums : public LaterTotals {
public:
    explicit GroupSums(Sections& sections);

    // Marks in `wanted` the summed columns the records must carry.
    void markColumns(const Record& shape, std::vector<bool>& wanted) const;
    // Adds the record's values to the totals of its groups: every record of the report once.
    // sameGroups: its group columns hold exactly the values of the record added before.
    // A column matches by its type in the records: texts and numbers compare equal, a date
    // matches the whole day whatever the stored form, a Boolean by its truth value, Null
    // matches Null; binary and GUID columns match any row. A Null or non-numeric value adds
    // nothing. Currency columns add up exactly, other numbers to the decimals their values
    // carry (column_total.h).
    void add(const Record& record, bool sameGroups);
    // The header of group starts at the record added last: what the group shows from now on
    // are the totals of that record's group. Raises for a summed column the records lack,
    // naming it as the template's.
    void start(Section& group);

    bool later(const Section* section) const override;
    void leave(std::size_t at, const std::string& tag, const std::string& upper, Section* section,
               std::optional<SymbolSide> side) override;
    // Puts each left tag's text in its hole in out, now that every record is added.
    void fill(std::string& out);

private:
    static constexpr std::size_t Missing = static_cast<std::size_t>(-1);

    struct Level {
        Section* group = nullptr;
        std::size_t columns = 0;                        // the group columns that make its key: the first n
        std::vector<std::shared_ptr<SumField>> fields;  // its SumFields, in their order
        std::vector<std::string> summed;                // their column names
        std::vector<std::size_t> summedIndexes;         // in the records; Missing for a column they lack
        std::vector<bool> money;                        // by field: a currency column
        std::unordered_map<std::string, std::uint32_t> keys;  // a group's key -> its number
        std::vector<ColumnTotal> totals;                // per group number, one per field
        std::uint32_t rowKey = 0;                       // the group of the record added last
        std::optional<std::uint32_t> shown;             // the group whose totals it shows now
    };
    // A tag left in the output: the same tag text of the same section is one spot.
    struct Spot {
        const std::string* tag;
        const std::string* upper;
        Section* section;
        std::size_t level;
    };
    struct Hole {
        std::size_t at;
        std::uint32_t spot, key;
    };

    void resolve(const Record& record);
    std::size_t levelOf(const Section* section) const;
    void show(Level& level, std::uint32_t key);

    std::vector<std::string> groupColumns_;    // every group's column, outermost first
    std::vector<std::size_t> groupIndexes_;    // their fields in the records
    std::vector<db::FieldType> types_;         // their types in the report's records
    std::vector<Level> levels_;                // the groups that have totals
    std::string missing_;                      // the first summed column the records lack
    bool resolved_ = false;
    std::vector<std::string> parts_;           // kept for every key made
    std::string key_;
    std::vector<Spot> spots_;
    std::vector<Hole> holes_;
    std::vector<std::pair<std::size_t, SymbolSide>> sides_;  // by hole, for the SYMBOL masks
};

// The part of a group key that one column's value gives (empty for a column that matches any
// row). Equal keys for values that the group comparison takes as equal. A column of unknown
// type (a computed one) is compared as its values' own type.
std::string groupKeyPart(const automation::Variant& value, db::FieldType type);

}  // namespace report
