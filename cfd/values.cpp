#include "cfd/values.h"

#include <charconv>
#include <cmath>

#include "core/to_number.h"
#include "platform/automation/error.h"

namespace cfd {

using automation::Variant;

bool isBlank(const Variant& value) {
    if (value.isEmptyOrNull()) return true;
    const auto* text = value.get<std::string>();
    return text && text->empty();
}

Variant nullIfBlank(const Variant& value) { return isBlank(value) ? Variant::null() : value; }

std::optional<bool> equalsNumber(const Variant& value, double number) { return looseEquals(value, Variant(number)); }

bool isNumber(const Variant& value, double number) { return equalsNumber(value, number).value_or(false); }

bool isTrue(const Variant& value) { return !value.isEmptyOrNull() && value.toBool(); }

bool isWithServer(const Variant& status, const Variant& cancelStatus) {
    return isNumber(status, 2) || isNumber(status, 3) || core::toNumber(cancelStatus) > 0;
}

std::int32_t wholeNumber(const Variant& value) { return Variant(core::toNumber(value)).toLong(); }

std::string sqlNumber(double value) {
    if (value == 0) return "0";  // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace cfd
