#include "cfdi/loader/conversions.h"

#include <algorithm>

#include "core/to_number.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace cfdi::loader {

std::string text(const db::Recordset& row, std::string_view column) { return row.value(column).textOr(""); }

std::string textOr(const db::Recordset& row, std::string_view column, std::string_view fallback) {
    std::string value = text(row, column);
    return value.empty() ? std::string(fallback) : value;
}

std::string trimmedText(const db::Recordset& row, std::string_view column) {
    std::string value = text(row, column);
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = value.find_last_not_of(' ');
    return value.substr(first, last - first + 1);
}

std::string strictText(const db::Recordset& row, std::string_view column) { return row.value(column).toText(); }

double number(const db::Recordset& row, std::string_view column) { return core::toNumber(row.value(column)); }

double strictNumber(const db::Recordset& row, std::string_view column) { return row.value(column).toDouble(); }

std::int16_t smallNumber(const db::Recordset& row, std::string_view column) {
    return automation::Variant(number(row, column)).toInt();
}

std::int32_t wholeNumber(const db::Recordset& row, std::string_view column) { return toLong(number(row, column)); }

std::int32_t longValue(const db::Recordset& row, std::string_view column) { return row.value(column).toLong(); }

runtime::Date date(const db::Recordset& row, std::string_view column) { return row.value(column).toDate(); }

std::string dateText(const db::Recordset& row, std::string_view column) {
    const automation::Variant value = row.value(column);
    if (value.isEmptyOrNull()) return {};
    if (value.type() == automation::VarType::Date) return runtime::format(value.toDate(), "yyyy-mm-dd");
    const std::string text = value.toText();
    if (const auto read = runtime::parseDate(text)) return runtime::format(*read, "yyyy-mm-dd");
    return text;
}

bool truthValue(const db::Recordset& row, std::string_view column) { return row.value(column).toBool(); }

std::int32_t toLong(double value) { return automation::Variant(value).toLong(); }

std::string cleanTaxId(std::string taxId) {
    std::erase(taxId, '-');
    std::erase(taxId, ' ');
    return taxId;
}

}  // namespace cfdi::loader
