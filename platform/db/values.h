#pragma once
// Values between Variants and SQLite's storage. Internal to the layer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/field_type.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace db::detail {

// "yyyy-mm-dd hh:nn:ss": what a date is stored as, so that text order is date order.
std::string dateToStorage(runtime::Date);
// The stored form, also without seconds or time, with "T" for the blank, or with fractions.
std::optional<runtime::Date> dateFromStorage(std::string_view);
// Exactly the stored form: how a date is recognised in a column that has no declared type.
bool isStoredDate(std::string_view);

// The value a field of that type keeps when the Variant is written to it (Null and Empty give
// Null). Raises the conversion's error (type mismatch, overflow).
automation::Variant toFieldType(const automation::Variant&, FieldType);

// Binds a Variant to parameter `index` (1-based) of a statement.
void bindValue(sqlite3_stmt*, int index, const automation::Variant&);

// A stored value read as a field of that type.
automation::Variant readValue(sqlite3_value*, FieldType);

}  // namespace db::detail
