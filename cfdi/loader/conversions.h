#pragma once
// How the loader reads a column of a host view into a field. The host's views are outside the
// system, so their column types are not known: every reading goes through the value's own
// conversion. A column missing from the row raises, as does every rule that names a failure.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/db/recordset.h"
#include "platform/runtime/date.h"

namespace cfdi::loader {

// Text: Null gives the empty text; nothing trimmed.
std::string text(const db::Recordset& row, std::string_view column);
// Text, then a result that is exactly empty becomes `fallback` (a blank stays).
std::string textOr(const db::Recordset& row, std::string_view column, std::string_view fallback);
// Text with the blanks at both ends removed.
std::string trimmedText(const db::Recordset& row, std::string_view column);
// Strict text: Null raises.
std::string strictText(const db::Recordset& row, std::string_view column);
// Tolerant number: Null, blank and non-numeric give 0.
double number(const db::Recordset& row, std::string_view column);
// Strict number: the value itself as a double; Null or non-numeric raises.
double strictNumber(const db::Recordset& row, std::string_view column);
// Tolerant number rounded half to even to 16 bits; out of range raises.
std::int16_t smallNumber(const db::Recordset& row, std::string_view column);
// Tolerant number rounded half to even to 32 bits; out of range raises.
std::int32_t wholeNumber(const db::Recordset& row, std::string_view column);
// The value itself rounded to 32 bits; Null raises.
std::int32_t longValue(const db::Recordset& row, std::string_view column);
// The value as a date; Null or a text that is not a date raises.
runtime::Date date(const db::Recordset& row, std::string_view column);
// A date as the CFDI writes it ("yyyy-mm-dd"), whatever the column's type: a date value, or a
// text that reads as a date, in that form; any other text as it stands (the checks before
// stamping name it); Null gives "".
std::string dateText(const db::Recordset& row, std::string_view column);
// The value as a truth value; Null raises.
bool truthValue(const db::Recordset& row, std::string_view column);

// A double rounded half to even into 32 bits; out of range raises.
std::int32_t toLong(double value);

// Every "-" and then every " " taken out of a tax id; nothing else changes.
std::string cleanTaxId(std::string taxId);

}  // namespace cfdi::loader
