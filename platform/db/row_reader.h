#pragma once
// The rows of a query read once, from the first to the last, for a caller that walks a result a
// single time (a report): only the current row is held, where a recordset holds every row. Each
// value is read when it is asked for, as a recordset reads it.
//
// Fields are described as a recordset describes them, except that a computed column keeps the
// type Unknown (a recordset types it by its first value, which a reader has not seen yet).

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/recordset.h"

namespace db {

class RowReader {
public:
    virtual ~RowReader();

    const std::vector<FieldInfo>& fields() const { return fields_; }
    // Names are matched without regard to case; the first of two equal names wins.
    std::optional<std::size_t> fieldIndex(std::string_view name) const;

    // Moves to the next row, the first one at the first call; false once past the last.
    virtual bool next() = 0;
    // A value of the current row. Raises NoCurrentRecord before the first row and after the
    // last, ItemNotFound for a position past the fields.
    virtual automation::Variant value(std::size_t index) const = 0;

protected:
    std::vector<FieldInfo> fields_;
};

// The error of a read where there is no current row, as a recordset raises it.
[[noreturn]] void raiseNoCurrentRecord();
// The runtime's "Object variable not set" (automation::errors::ObjectNotSet) for an operation
// given no database or connection, in the clerk's words.
[[noreturn]] void raiseNoDatabase();

}  // namespace db
