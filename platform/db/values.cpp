#include "platform/db/values.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/automation/error.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace db::detail {

using automation::Variant;
using automation::VarType;

namespace {

bool digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
    if (at + n > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

Variant integerValue(sqlite3_int64 v) {
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(v));
    return Variant(static_cast<double>(v));
}

std::string text(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v))) : "";
}

automation::Bytes blob(sqlite3_value* v) {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
    const int n = sqlite3_value_bytes(v);
    return p ? automation::Bytes(p, p + n) : automation::Bytes();
}

// A number read for a numeric field; text that is not a number stays text.
Variant numberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integerValue(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    default: {
        const std::string t = text(v);
        if (auto n = runtime::parseNumber(t)) return Variant(*n);
        return Variant(t);
    }
    }
}

Variant untyped(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integerValue(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: return Variant(blob(v));
    default: {
        std::string t = text(v);
        if (isStoredDate(t))
            if (auto d = dateFromStorage(t)) return Variant(*d);
        return Variant(std::move(t));
    }
    }
}

}  // namespace

std::string dateToStorage(runtime::Date d) {
    const runtime::CivilDateTime c = runtime::toCivil(d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return buf;
}

std::optional<runtime::Date> dateFromStorage(std::string_view s) {
    int y, m, d, h = 0, n = 0, sec = 0;
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, m) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    std::size_t i = 10;
    double fraction = 0;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        if (!digits(s, i + 1, 2, h) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, n))
            return std::nullopt;
        i += 6;
        if (i < s.size()) {
            if (s[i] != ':' || !digits(s, i + 1, 2, sec)) return std::nullopt;
            i += 3;
            if (i < s.size()) {
                if (s[i] != '.') return std::nullopt;
                std::string frac = "0.";
                for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) frac += s[i];
                if (i != s.size()) return std::nullopt;
                fraction = std::stod(frac);
            }
        }
    }
    if (m < 1 || m > 12 || d < 1 || d > runtime::lastDayOfMonth(y, m) || h > 23 || n > 59 || sec > 59)
        return std::nullopt;
    runtime::Date date = runtime::fromCivil(y, m, d, h, n, sec);
    if (fraction >= 0.5) date = runtime::fromCivil(y, m, d, h, n, sec + 1);
    return date;
}

bool isStoredDate(std::string_view s) {
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    if (s.size() != sizeof pattern - 1) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i]) return false;
    }
    return true;
}

Variant toFieldType(const Variant& v, FieldType type) {
    if (v.isEmptyOrNull()) return Variant::null();
    if (v.isObject()) automation::raiseTypeMismatch();
    switch (type) {
    case FieldType::Boolean: return Variant(v.toBool());
    case FieldType::Byte: {
        const std::int16_t b = v.toInt();
        if (b < 0 || b > 255) automation::raiseOverflow();
        return Variant(b);
    }
    case FieldType::Integer: return Variant(v.toInt());
    case FieldType::Long: return Variant(v.toLong());
    case FieldType::BigInt: return Variant(std::nearbyint(v.toDouble()));
    case FieldType::Currency: return Variant(runtime::roundBankers(v.toDouble(), 4));
    case FieldType::Single: return Variant(v.toSingle());
    case FieldType::Double: return Variant(v.toDouble());
    case FieldType::Date: return Variant(v.toDate());
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid: return Variant(v.toText());
    case FieldType::Binary: return Variant(v.toBytes());
    case FieldType::Unknown: return v;
    }
    return v;
}

void bindValue(sqlite3_stmt* stmt, int index, const Variant& v) {
    int rc = SQLITE_OK;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Variant: rc = sqlite3_bind_null(stmt, index); break;
    case VarType::Boolean: rc = sqlite3_bind_int(stmt, index, *v.get<bool>() ? 1 : 0); break;
    case VarType::Integer: rc = sqlite3_bind_int(stmt, index, *v.get<std::int16_t>()); break;
    case VarType::Long: rc = sqlite3_bind_int(stmt, index, *v.get<std::int32_t>()); break;
    case VarType::Single:
        // The Single's own decimal digits, not its binary neighbour in double precision.
        rc = sqlite3_bind_double(stmt, index, runtime::singleAsDecimal(*v.get<float>()));
        break;
    case VarType::Double: rc = sqlite3_bind_double(stmt, index, *v.get<double>()); break;
    case VarType::Date: {
        const std::string s = dateToStorage(*v.get<runtime::Date>());
        rc = sqlite3_bind_text(stmt, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case VarType::String: {
        const std::string& s = *v.get<std::string>();
        rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case VarType::Bytes: {
        const automation::Bytes& b = *v.get<automation::Bytes>();
        rc = b.empty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                       : sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case VarType::Object: automation::raiseTypeMismatch();
    }
    if (rc != SQLITE_OK) automation::raise(-2147467259, sqlite3_errstr(rc));
}

Variant readValue(sqlite3_value* v, FieldType type) {
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) return Variant::null();
    switch (type) {
    case FieldType::Boolean: {
        const Variant n = numberOf(v);
        if (n.isText()) {
            const std::string& t = *n.get<std::string>();
            if (t == "True" || t == "true" || t == "TRUE") return Variant(true);
            if (t == "False" || t == "false" || t == "FALSE") return Variant(false);
            return n;
        }
        return Variant(n.toDouble() != 0);
    }
    case FieldType::Byte:
    case FieldType::Integer: {
        Variant n = numberOf(v);
        if (n.isText()) return n;
        const double d = n.toDouble();
        if (d == std::trunc(d) && d >= -32768 && d <= 32767) return Variant(static_cast<std::int16_t>(d));
        return n;
    }
    case FieldType::Long:
    case FieldType::BigInt:
        return numberOf(v);
    case FieldType::Currency:
    case FieldType::Double: {
        Variant n = numberOf(v);
        return n.isText() ? n : Variant(n.toDouble());
    }
    case FieldType::Single: {
        Variant n = numberOf(v);
        return n.isText() ? n : Variant(static_cast<float>(n.toDouble()));
    }
    case FieldType::Date:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(runtime::Date{sqlite3_value_double(v)});
        {
            std::string t = text(v);
            if (auto d = dateFromStorage(t)) return Variant(*d);
            return Variant(std::move(t));
        }
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid:
        if (storage == SQLITE_FLOAT) return Variant(runtime::numberToText(sqlite3_value_double(v)));
        if (storage == SQLITE_BLOB) {
            const automation::Bytes b = blob(v);
            return Variant(std::string(b.begin(), b.end()));
        }
        return Variant(text(v));
    case FieldType::Binary:
        if (storage == SQLITE_BLOB) return Variant(blob(v));
        {
            const std::string t = text(v);
            return Variant(automation::Bytes(t.begin(), t.end()));
        }
    case FieldType::Unknown:
        return untyped(v);
    }
    return untyped(v);
}

}  // namespace db::detail
