// Registration of the Access functions on a SQLite connection, and the glue between SQLite's
// values and Variants.
#include "platform/db/sql_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/functions_impl.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;
using automation::VarType;

namespace {

using Fn = Variant (*)(const fn::Args&);

struct Entry {
    const char* access;  // the name in the query text, lower case
    int minArgs;
    int maxArgs;  // -1: any number
    Fn fn;
    bool deterministic = true;
};

const Entry entries[] = {
    {"acc_concat", 0, -1, fn::concat},  // "&", written by the translation
    {"nz", 1, 2, fn::nz},
    {"val", 1, 1, fn::val},
    {"clng", 1, 1, fn::clng},
    {"cint", 1, 1, fn::cint},
    {"cdbl", 1, 1, fn::cdbl},
    {"csng", 1, 1, fn::csng},
    {"ccur", 1, 1, fn::ccur},
    {"cbool", 1, 1, fn::cbool},
    {"cstr", 1, 1, fn::cstr},
    {"cdate", 1, 1, fn::cdate},
    {"cvdate", 1, 1, fn::cdate},
    {"int", 1, 1, fn::intPart},
    {"fix", 1, 1, fn::fix},
    {"round", 1, 2, fn::round},
    {"abs", 1, 1, fn::abs},
    {"sgn", 1, 1, fn::sgn},
    {"sqr", 1, 1, fn::sqr},
    {"isnull", 1, 1, fn::isnull},
    {"isnumeric", 1, 1, fn::isnumeric},
    {"isdate", 1, 1, fn::isdate},
    {"choose", 2, -1, fn::choose},
    {"switch", 2, -1, fn::switchOf},
    {"format", 1, 4, fn::format},
    {"left", 2, 2, fn::left},
    {"right", 2, 2, fn::right},
    {"mid", 2, 3, fn::mid},
    {"len", 1, 1, fn::len},
    {"trim", 1, 1, fn::trim},
    {"ltrim", 1, 1, fn::ltrim},
    {"rtrim", 1, 1, fn::rtrim},
    {"ucase", 1, 1, fn::ucase},
    {"lcase", 1, 1, fn::lcase},
    {"instr", 2, 4, fn::instr},
    {"replace", 3, 6, fn::replace},
    {"space", 1, 1, fn::space},
    {"string", 2, 2, fn::string},
    {"strcomp", 2, 3, fn::strcomp},
    {"chr", 1, 1, fn::chr},
    {"chrw", 1, 1, fn::chr},
    {"asc", 1, 1, fn::asc},
    {"ascw", 1, 1, fn::asc},
    {"str", 1, 1, fn::str},
    {"now", 0, 0, fn::now, false},
    {"date", 0, 0, fn::date, false},
    {"time", 0, 0, fn::time, false},
    {"year", 1, 1, fn::year},
    {"month", 1, 1, fn::month},
    {"day", 1, 1, fn::day},
    {"hour", 1, 1, fn::hour},
    {"minute", 1, 1, fn::minute},
    {"second", 1, 1, fn::second},
    {"weekday", 1, 2, fn::weekday},
    {"dateadd", 3, 3, fn::dateadd},
    {"datediff", 3, 5, fn::datediff},
    {"datepart", 2, 4, fn::datepart},
    {"dateserial", 3, 3, fn::dateserial},
    {"timeserial", 3, 3, fn::timeserial},
    {"datevalue", 1, 1, fn::datevalue},
    {"timevalue", 1, 1, fn::timevalue},
};

std::string lowerCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string registeredName(const Entry& e) {
    const std::string name = e.access;
    return name.rfind("acc_", 0) == 0 ? name : "acc_" + name;
}

// An argument as SQLite holds it: no column type to go by, so stored dates stay text until a
// function that takes a date reads them.
Variant argument(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<std::int32_t>(n));
        return Variant(static_cast<double>(n));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: return detail::readValue(v, FieldType::Binary);
    default: return detail::readValue(v, FieldType::Text);
    }
}

void setResult(sqlite3_context* ctx, const Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_result_null(ctx); return;
    case VarType::Boolean: sqlite3_result_int(ctx, *v.get<bool>() ? 1 : 0); return;
    case VarType::Integer: sqlite3_result_int(ctx, *v.get<std::int16_t>()); return;
    case VarType::Long: sqlite3_result_int(ctx, *v.get<std::int32_t>()); return;
    case VarType::Single: sqlite3_result_double(ctx, static_cast<double>(*v.get<float>())); return;
    case VarType::Double: sqlite3_result_double(ctx, *v.get<double>()); return;
    case VarType::Date: {
        const std::string s = detail::dateToStorage(*v.get<runtime::Date>());
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case VarType::String: {
        const std::string& s = *v.get<std::string>();
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case VarType::Bytes: {
        const automation::Bytes& b = *v.get<automation::Bytes>();
        sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: sqlite3_result_error(ctx, "Type mismatch", -1);
    }
}

fn::Args arguments(int argc, sqlite3_value** argv) {
    fn::Args args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) args.push_back(argument(argv[i]));
    return args;
}

void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Entry& e = *static_cast<const Entry*>(sqlite3_user_data(ctx));
    if (argc < e.minArgs || (e.maxArgs >= 0 && argc > e.maxArgs)) {
        const std::string m = std::string("Wrong number of arguments used with function ") + e.access;
        sqlite3_result_error(ctx, m.c_str(), -1);
        return;
    }
    try {
        setResult(ctx, e.fn(arguments(argc, argv)));
    } catch (const automation::AutomationError& err) {
        sqlite3_result_error(ctx, err.description().c_str(), -1);
    } catch (const std::exception& err) {
        sqlite3_result_error(ctx, err.what(), -1);
    }
}

// like(pattern, value[, escape]): SQLite calls it for "value LIKE pattern".
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc > 2) {
        sqlite3_result_error(ctx, "ESCAPE is not supported with Like", -1);
        return;
    }
    const auto text = [](sqlite3_value* v) {
        const unsigned char* p = sqlite3_value_text(v);
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)));
    };
    sqlite3_result_int(ctx, fn::like(text(argv[0]), text(argv[1])) ? 1 : 0);
}

// First() and Last(): the value of the group's first and last row, Null included.
struct Pick {
    sqlite3_value* value;
    bool set;
};

void pickStep(sqlite3_context* ctx, sqlite3_value** argv, bool last) {
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
    if (!p) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (p->set && !last) return;
    sqlite3_value_free(p->value);
    p->value = sqlite3_value_dup(argv[0]);
    p->set = true;
}

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv) { pickStep(ctx, argv, false); }
void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv) { pickStep(ctx, argv, true); }

void pickFinal(sqlite3_context* ctx) {
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || !p->set || !p->value) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_value(ctx, p->value);
    }
    if (p) sqlite3_value_free(p->value);
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) automation::raise(errors::DatabaseError, sqlite3_errmsg(db));
}

}  // namespace

std::optional<std::string> sqlFunctionName(std::string_view accessName) {
    const std::string name = lowerCase(accessName);
    if (name == "iif") return std::string("iif");  // SQLite's own, which evaluates only the branch taken
    if (name == "first" || name == "last") return "acc_" + name;
    for (const Entry& e : entries)
        if (name == e.access) return registeredName(e);
    return std::nullopt;
}

void registerSqlFunctions(sqlite3* db) {
    for (const Entry& e : entries) {
        const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        check(db, sqlite3_create_function_v2(db, registeredName(e).c_str(), -1, flags, const_cast<Entry*>(&e), call,
                                             nullptr, nullptr, nullptr));
    }
    check(db, sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, like, nullptr,
                                         nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, like, nullptr,
                                         nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, "acc_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, pickFinal,
                                         nullptr));
    check(db, sqlite3_create_function_v2(db, "acc_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, pickFinal,
                                         nullptr));
}

}  // namespace db
