#include "core/to_number.h"

#include "core/text_edit.h"

#include <string>

#include "platform/locale/locale.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace core {

namespace {

using automation::Variant;
using automation::VarType;

double numericValue(const Variant& v) {
    switch (v.type()) {
        case VarType::Boolean: return *v.get<bool>() ? -1.0 : 0.0;
        case VarType::Integer:
        case VarType::Long:
        case VarType::Double: return v.toDouble();
        case VarType::Single:
            // The digits the Single shows, not those of its widening to double.
            return runtime::parseNumber(v.toText()).value_or(0.0);
        case VarType::String: {
            const std::string& text = *v.get<std::string>();
            if (isBlank(text)) return 0.0;
            return runtime::parseNumber(text).value_or(0.0);
        }
        default: return 0.0;  // Empty, Null, dates, bytes, objects
    }
}

}  // namespace

double toNumber(const Variant& value, std::optional<int> decimals, std::string_view sourceDecimalSeparator) {
    double result = 0.0;
    try {
        Variant v = value;
        if (!sourceDecimalSeparator.empty() && !v.isNull()) {
            v = Variant(replaceAll(v.toText(), sourceDecimalSeparator, locale::current().decimalSeparator));
        }
        result = runtime::roundHalfAwayFromZero(numericValue(v), 15);
        if (decimals) result = runtime::roundHalfAwayFromZero(result, *decimals);
    } catch (...) {
        // The conversion is tolerant by contract: what was reached so far is the answer.
    }
    return result;
}

}  // namespace core
