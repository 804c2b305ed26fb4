#include "platform/automation/variant.h"

#include <cmath>
#include <limits>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace automation {

const char* typeName(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Boolean: return "Boolean";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Date: return "Date";
        case VarType::String: return "String";
        case VarType::Bytes: return "Byte()";
        case VarType::Object: return "Object";
        case VarType::Variant: return "Variant";
    }
    return "?";
}

namespace {

// The numeric value of a value that is a number already (Boolean True is -1).
std::optional<double> numericValue(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty: return 0.0;
        case VarType::Boolean: return *v.get<bool>() ? -1.0 : 0.0;
        case VarType::Integer: return *v.get<std::int16_t>();
        case VarType::Long: return *v.get<std::int32_t>();
        case VarType::Single: return *v.get<float>();
        case VarType::Double: return *v.get<double>();
        case VarType::Date: return v.get<runtime::Date>()->serial;
        default: return std::nullopt;
    }
}

double textToNumber(const std::string& s) {
    if (auto n = runtime::parseNumber(s)) return *n;
    raiseTypeMismatch();
}

// The original rounds half to even when a value goes into an integer type.
double roundToWhole(double d) { return runtime::roundBankers(d, 0); }

}  // namespace

bool Variant::isNumeric() const {
    switch (type()) {
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
            return true;
        default:
            return false;
    }
}

bool Variant::isNothing() const {
    auto o = get<ObjectRef>();
    return o && !*o;
}

double Variant::toDouble() const {
    if (auto n = numericValue(*this)) return *n;
    switch (type()) {
        case VarType::Null: raiseInvalidUseOfNull();
        case VarType::String: return textToNumber(*get<std::string>());
        default: raiseTypeMismatch();
    }
}

float Variant::toSingle() const {
    double d = toDouble();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) raiseOverflow();
    return static_cast<float>(d);
}

std::int32_t Variant::toLong() const {
    if (auto l = get<std::int32_t>()) return *l;
    double d = roundToWhole(toDouble());
    if (!(d >= INT32_MIN && d <= INT32_MAX)) raiseOverflow();
    return static_cast<std::int32_t>(d);
}

std::int16_t Variant::toInt() const {
    if (auto i = get<std::int16_t>()) return *i;
    double d = roundToWhole(toDouble());
    if (!(d >= INT16_MIN && d <= INT16_MAX)) raiseOverflow();
    return static_cast<std::int16_t>(d);
}

bool Variant::toBool() const {
    if (auto b = get<bool>()) return *b;
    if (auto s = get<std::string>()) {
        // The original accepts its own words for the truth values, in any case.
        std::string lower;
        for (char c : *s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto trimmed = lower.substr(0, lower.find_last_not_of(' ') + 1);
        trimmed.erase(0, trimmed.find_first_not_of(' ') == std::string::npos ? trimmed.size()
                                                                               : trimmed.find_first_not_of(' '));
        if (trimmed == "true" || trimmed == "verdadero") return true;
        if (trimmed == "false" || trimmed == "falso") return false;
        return textToNumber(*s) != 0;
    }
    return toDouble() != 0;
}

namespace {

runtime::Date checkedDate(double serial) {
    const runtime::Date d{serial};
    if (!runtime::inDateRange(d)) raiseOverflow();
    return d;
}

}  // namespace

runtime::Date Variant::toDate() const {
    if (auto d = get<runtime::Date>()) return *d;
    if (auto s = get<std::string>()) {
        if (auto d = runtime::parseDate(*s)) return *d;
        if (auto n = runtime::parseNumber(*s)) return checkedDate(*n);
        raiseTypeMismatch();
    }
    if (isNull()) raiseInvalidUseOfNull();
    if (auto n = numericValue(*this)) return checkedDate(*n);
    raiseTypeMismatch();
}

std::string Variant::toText() const {
    switch (type()) {
        case VarType::Empty: return {};
        case VarType::Null: raiseInvalidUseOfNull();
        case VarType::Boolean: return *get<bool>() ? "True" : "False";
        case VarType::Integer: return std::to_string(*get<std::int16_t>());
        case VarType::Long: return std::to_string(*get<std::int32_t>());
        case VarType::Single: return runtime::singleToText(*get<float>());
        case VarType::Double: return runtime::numberToText(*get<double>());
        case VarType::Date: return runtime::dateToText(*get<runtime::Date>());
        case VarType::String: return *get<std::string>();
        case VarType::Bytes: {
            const auto& b = *get<Bytes>();
            return std::string(b.begin(), b.end());
        }
        default: raiseTypeMismatch();
    }
}

Bytes Variant::toBytes() const {
    if (auto b = get<Bytes>()) return *b;
    if (isEmpty()) return {};
    std::string s = toText();
    return Bytes(s.begin(), s.end());
}

ObjectRef Variant::toObject() const {
    if (auto o = get<ObjectRef>()) return *o;
    if (isEmpty()) return nullptr;
    raiseTypeMismatch();
}

std::string Variant::textOr(std::string_view fallback) const {
    if (isEmptyOrNull()) return std::string(fallback);
    return toText();
}

double Variant::numberOr(double fallback) const {
    if (isEmptyOrNull()) return fallback;
    return toDouble();
}

namespace {

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

std::optional<int> compareValues(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    if (a.isObject() || b.isObject()) raiseTypeMismatch();
    const bool aText = a.isText(), bText = b.isText();
    if (aText && bText) {
        int c = a.get<std::string>()->compare(*b.get<std::string>());
        return sign(c);
    }
    // Empty against text compares as the empty text.
    if (aText && b.isEmpty()) return a.get<std::string>()->empty() ? 0 : 1;
    if (bText && a.isEmpty()) return b.get<std::string>()->empty() ? 0 : -1;
    double x = aText ? textToNumber(*a.get<std::string>()) : a.toDouble();
    double y = bText ? textToNumber(*b.get<std::string>()) : b.toDouble();
    return sign(x - y);
}

}  // namespace

std::optional<bool> looseEquals(const Variant& a, const Variant& b) {
    auto c = compareValues(a, b);
    if (!c) return std::nullopt;
    return *c == 0;
}

std::optional<int> looseCompare(const Variant& a, const Variant& b) { return compareValues(a, b); }

Variant concat(const Variant& a, const Variant& b) {
    if (a.isNull() && b.isNull()) return Variant::null();
    return Variant(a.textOr() + b.textOr());
}

bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

std::string describe(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Object: {
            auto o = *v.get<ObjectRef>();
            return o ? "<" + o->classInfo().name() + ">" : "Nothing";
        }
        case VarType::Bytes: return "<" + std::to_string(v.get<Bytes>()->size()) + " bytes>";
        default: return v.toText();
    }
}

}  // namespace automation
