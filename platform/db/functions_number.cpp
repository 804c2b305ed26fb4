// Numbers, conversions and the Null helpers.
#include <cmath>

#include "platform/automation/error.h"
#include "platform/db/functions_impl.h"
#include "platform/db/values.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace db::fn {

void invalidCall() { automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument"); }

double asNumber(const Variant& v) {
    if (v.isNull()) automation::raiseInvalidUseOfNull();
    if (v.isText()) {
        if (auto n = runtime::parseNumber(*v.get<std::string>())) return *n;
        automation::raiseTypeMismatch();
    }
    return v.toDouble();
}

std::string asText(const Variant& v) {
    if (const auto* s = v.get<std::string>()) return *s;
    return v.toText();
}

namespace {

// A whole-number result keeps the argument's kind: a Long stays a Long.
Variant whole(const Variant& arg, double value) {
    if (arg.type() == automation::VarType::Long || arg.type() == automation::VarType::Integer)
        return Variant(static_cast<std::int32_t>(value));
    return Variant(value);
}

}  // namespace

Variant val(const Args& a) {
    if (a[0].isNull()) automation::raiseInvalidUseOfNull();
    return Variant(runtime::val(asText(a[0])));
}

Variant clng(const Args& a) { return Variant(a[0].isText() ? Variant(asNumber(a[0])).toLong() : a[0].toLong()); }
Variant cint(const Args& a) { return Variant(a[0].isText() ? Variant(asNumber(a[0])).toInt() : a[0].toInt()); }
Variant cdbl(const Args& a) { return Variant(asNumber(a[0])); }
Variant csng(const Args& a) { return Variant(static_cast<double>(Variant(asNumber(a[0])).toSingle())); }
Variant ccur(const Args& a) { return Variant(runtime::roundBankers(asNumber(a[0]), 4)); }

Variant cbool(const Args& a) {
    if (a[0].isText()) {
        const std::string& s = *a[0].get<std::string>();
        if (s == "True" || s == "true" || s == "TRUE") return Variant(true);
        if (s == "False" || s == "false" || s == "FALSE") return Variant(false);
    }
    return Variant(asNumber(a[0]) != 0);
}

Variant intPart(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return whole(a[0], runtime::intFloor(asNumber(a[0])));
}

Variant fix(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return whole(a[0], runtime::fix(asNumber(a[0])));
}

// Round(x[, decimals]) rounds half to even, as the original does.
Variant round(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const long decimals = a.size() > 1 ? a[1].toLong() : 0;
    if (decimals < 0) invalidCall();
    const double r = runtime::roundBankers(asNumber(a[0]), static_cast<int>(decimals));
    return decimals == 0 ? whole(a[0], r) : Variant(r);
}

Variant abs(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return whole(a[0], std::fabs(asNumber(a[0])));
}

Variant sgn(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const double n = asNumber(a[0]);
    return Variant(std::int32_t{n > 0 ? 1 : (n < 0 ? -1 : 0)});
}

Variant sqr(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const double n = asNumber(a[0]);
    if (n < 0) invalidCall();
    return Variant(std::sqrt(n));
}

// Nz(value[, ifNull]): in a query, a Null without a replacement becomes the empty text.
Variant nz(const Args& a) {
    if (!a[0].isNull()) return a[0];
    return a.size() > 1 ? a[1] : Variant("");
}

Variant isnull(const Args& a) { return Variant(a[0].isNull()); }

Variant isnumeric(const Args& a) {
    if (a[0].isNull()) return Variant(false);
    if (a[0].isText()) return Variant(runtime::parseNumber(*a[0].get<std::string>()).has_value());
    return Variant(a[0].isNumeric());
}

// Choose(index, a, b, ...): Null when the index is outside the list.
Variant choose(const Args& a) {
    const double i = runtime::fix(asNumber(a[0]));
    if (i < 1 || i >= static_cast<double>(a.size())) return Variant::null();
    return a[static_cast<std::size_t>(i)];
}

// Switch(condition, value, ...): the value of the first true condition, else Null.
Variant switchOf(const Args& a) {
    if (a.size() % 2 != 0) invalidCall();
    for (std::size_t i = 0; i < a.size(); i += 2)
        if (!a[i].isNull() && asNumber(a[i]) != 0) return a[i + 1];
    return Variant::null();
}

}  // namespace db::fn
