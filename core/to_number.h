#pragma once
// The one tolerant way numbers are read from rows, settings and texts.

#include <optional>
#include <string_view>

#include "platform/automation/variant.h"

namespace core {

// Null, Empty, blank and non-numeric values (dates and objects included) give 0; numeric text
// is read under the regional separators, a thousands separator included. The value is fixed
// at fifteen decimals, then rounded to `decimals` places half away from zero when given. A
// non-empty sourceDecimalSeparator is first replaced, in the value's text, by the regional
// decimal separator. Never raises.
double toNumber(const automation::Variant& value, std::optional<int> decimals = std::nullopt,
                std::string_view sourceDecimalSeparator = {});

}  // namespace core
