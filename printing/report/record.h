#pragma once
// One row of the report's query as tags and group totals read it: the query's fields and the
// values of that row, copied out of the reader so that the report can keep the row before the
// current one (a group's footer shows the last row of its group).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/row_reader.h"

namespace report {

class Record {
public:
    // The reader's fields, and no row yet. The reader outlives the record.
    explicit Record(const db::RowReader& reader);

    // Takes the reader's current row: every column, or only those of `wanted` once it is set
    // (the report knows which columns its texts and groups read; the others are never asked).
    void read();
    void readOnly(std::vector<bool> wanted) { wanted_ = std::move(wanted); }
    // No row any more (the reader is past its last).
    void clear() { hasRow_ = false; }
    bool hasRow() const { return hasRow_; }

    const std::vector<db::FieldInfo>& fields() const { return reader_->fields(); }
    std::optional<std::size_t> fieldIndex(std::string_view name) const { return reader_->fieldIndex(name); }

    // Raise as a recordset does: NoCurrentRecord without a row, ItemNotFound for an unknown
    // field.
    const automation::Variant& value(std::size_t index) const;
    const automation::Variant& value(std::string_view name) const;
    // The value's text as the report shows it (Null as empty), made once per row: a group's value is
    // compared and printed as the same text.
    std::string_view text(std::size_t index) const;

    friend void swap(Record& a, Record& b) noexcept {
        std::swap(a.reader_, b.reader_);
        a.values_.swap(b.values_);
        a.texts_.swap(b.texts_);
        a.made_.swap(b.made_);
        std::swap(a.hasRow_, b.hasRow_);
        a.wanted_.swap(b.wanted_);
    }

private:
    const db::RowReader* reader_;
    std::vector<automation::Variant> values_;
    mutable std::vector<std::string> texts_;  // of values that are not text, once made
    mutable std::vector<bool> made_;
    std::vector<bool> wanted_;  // empty: every column
    bool hasRow_ = false;
};

// The error of a field the query's records lack, as a recordset raises it, naming the field.
[[noreturn]] void raiseUnknownField(std::string_view name);
// The same error for a column the template sums: the fault is the template's (or its query's),
// so the clerk reads which column it asks for, not that the database needs an update.
[[noreturn]] void raiseUnknownSummedField(std::string_view name);

}  // namespace report
