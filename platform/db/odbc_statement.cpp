#include "platform/db/odbc_statement.h"

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/values.h"
#include "platform/runtime/date.h"
#include "platform/runtime/utf8.h"

namespace db::odbc {

using automation::Variant;
using automation::VarType;

std::u16string toWide(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t c : runtime::utf8::decode(utf8)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string fromWide(std::u16string_view wide) {
    std::u32string chars;
    chars.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            chars.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        } else {
            chars.push_back(c);
        }
    }
    return runtime::utf8::encode(chars);
}

namespace {

SQLWCHAR* wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

}  // namespace

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6];
        SQLINTEGER native = 0;
        std::u16string message(1024, u'\0');
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native,
                                            reinterpret_cast<SQLWCHAR*>(message.data()),
                                            static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(rc)) break;
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1));
        std::string line = fromWide(message);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) text += (text.empty() ? "" : "\n") + line;
    }
    return text.empty() ? "The database engine reported an error without a description." : text;
}

DiagnosticCode firstDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    SQLWCHAR state[6] = {};
    SQLSMALLINT length = 0;
    DiagnosticCode code;
    if (SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, 1, state, &code.native, nullptr, 0, &length)))
        for (int i = 0; i < 5 && state[i] != 0; ++i) code.state += static_cast<char>(state[i]);
    return code;
}

bool isLoginRefused(const DiagnosticCode& code, const std::string& diagnostics) {
    return code.state.starts_with("28") || code.native == 18456 ||
           diagnostics.find("password authentication failed") != std::string::npos;
}

void raiseFailure(SQLSMALLINT handleType, SQLHANDLE handle, bool* linkLost) {
    const auto [code, native] = firstDiagnostic(handleType, handle);
    const std::string message = diagnostics(handleType, handle);
    // 55P03: PostgreSQL's lock_timeout; HYT00: a driver's time-out; 40001 and 40P01: the
    // engine chose this session to break a deadlock; SQL Server's lock time-out (1222).
    if (code == "55P03" || code == "HYT00" || code == "40001" || code == "40P01" || native == 1222)
        automation::raise(errors::Locked, message);
    // The server has no room left to write: PostgreSQL's full disk (53100); SQL Server's full
    // data file (1105), no disk space for a new page of it (1101) or full transaction log (9002).
    if (code == "53100" || native == 1105 || native == 1101 || native == 9002)
        automation::raise(errors::DiskFull, message);
    // 57P01 to 57P03: the server shut the session down.
    if (linkLost && (code.starts_with("08") || code.starts_with("57P0"))) *linkLost = true;
    // A name the database lacks: PostgreSQL's and SQL Server's states.
    if (code == "42703" || code == "42S22") automation::raise(errors::MissingColumn, message);
    if (code == "42P01" || code == "42S02") automation::raise(errors::MissingTable, message);
    automation::raise(errors::DatabaseError, message);
}

FieldType fieldTypeOfSqlType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_BIT: return FieldType::Boolean;
    case SQL_TINYINT: return FieldType::Byte;
    case SQL_SMALLINT: return FieldType::Integer;
    case SQL_INTEGER: return FieldType::Long;
    case SQL_BIGINT: return FieldType::BigInt;
    case SQL_REAL: return FieldType::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return FieldType::Double;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return FieldType::Date;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR: return FieldType::Text;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return FieldType::Memo;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return FieldType::Binary;
    case SQL_GUID: return FieldType::Guid;
    default: return FieldType::Unknown;
    }
}

Statement::Statement(SQLHDBC dbc, bool* linkLost) : linkLost_(linkLost) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) raiseFailure(SQL_HANDLE_DBC, dbc, linkLost_);
}

Statement::~Statement() {
    if (h_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

void Statement::check(SQLRETURN rc) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    raiseFailure(SQL_HANDLE_STMT, h_, linkLost_);
}

namespace {

// How a Null written to a column of the type is bound: as that type, so that the engine takes it
// whatever the column (a Null of no type is bound as a character one).
struct NullBinding {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;  // as a value of the type is bound
};

NullBinding nullBinding(FieldType column) {
    switch (column) {
    case FieldType::Boolean: return {SQL_C_BIT, SQL_BIT};
    case FieldType::Byte: return {SQL_C_SSHORT, SQL_TINYINT, 3};
    case FieldType::Integer: return {SQL_C_SSHORT, SQL_SMALLINT, 5};
    case FieldType::Long: return {SQL_C_SLONG, SQL_INTEGER, 10};
    case FieldType::BigInt: return {SQL_C_SBIGINT, SQL_BIGINT, 19};
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: return {SQL_C_DOUBLE, SQL_DOUBLE, 15};
    case FieldType::Date: return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19};
    case FieldType::Text:
    case FieldType::Guid: return {SQL_C_WCHAR, SQL_WVARCHAR};
    case FieldType::Memo: return {SQL_C_WCHAR, SQL_WLONGVARCHAR};
    case FieldType::Binary: return {SQL_C_BINARY, SQL_VARBINARY};
    case FieldType::Unknown: break;
    }
    return {};
}

}  // namespace

void Statement::bind(const std::vector<Variant>& params, SQLUSMALLINT first, const std::vector<FieldType>& columns) {
    buffers_.clear();
    buffers_.reserve(params.size());
    lengths_.assign(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const FieldType column = i < columns.size() ? columns[i] : FieldType::Unknown;
        // A value goes as its column's type, converted as the layer converts what a recordset
        // writes.
        const Variant v = column == FieldType::Unknown ? params[i] : detail::toFieldType(params[i], column);
        auto& buffer = buffers_.emplace_back();
        SQLLEN& length = lengths_[i];
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN size = 1;
        auto store = [&](const void* p, std::size_t n) {
            buffer.assign(static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
            length = static_cast<SQLLEN>(n);
        };
        switch (v.type()) {
        case VarType::Empty:
        case VarType::Null: {
            const NullBinding n = nullBinding(column);
            cType = n.cType, sqlType = n.sqlType, size = n.size;
            length = SQL_NULL_DATA;
            break;
        }
        case VarType::Boolean: {
            const SQLSMALLINT b = *v.get<bool>() ? 1 : 0;
            store(&b, sizeof b);
            cType = SQL_C_SSHORT, sqlType = SQL_SMALLINT, size = 5;
            break;
        }
        case VarType::Integer: {
            const SQLSMALLINT n = *v.get<std::int16_t>();
            store(&n, sizeof n);
            cType = SQL_C_SSHORT, sqlType = SQL_SMALLINT, size = 5;
            break;
        }
        case VarType::Long: {
            const SQLINTEGER n = *v.get<std::int32_t>();
            store(&n, sizeof n);
            cType = SQL_C_SLONG, sqlType = SQL_INTEGER, size = 10;
            break;
        }
        case VarType::Single:
        case VarType::Double: {
            const double d = v.toDouble();
            store(&d, sizeof d);
            cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15;
            break;
        }
        case VarType::Date: {
            const runtime::CivilDateTime c = runtime::toCivil(*v.get<runtime::Date>());
            SQL_TIMESTAMP_STRUCT ts{};
            ts.year = static_cast<SQLSMALLINT>(c.year);
            ts.month = static_cast<SQLUSMALLINT>(c.month);
            ts.day = static_cast<SQLUSMALLINT>(c.day);
            ts.hour = static_cast<SQLUSMALLINT>(c.hour);
            ts.minute = static_cast<SQLUSMALLINT>(c.minute);
            ts.second = static_cast<SQLUSMALLINT>(c.second);
            store(&ts, sizeof ts);
            cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 19;
            break;
        }
        case VarType::String: {
            const std::u16string w = toWide(*v.get<std::string>());
            store(w.data(), w.size() * sizeof(char16_t));
            cType = SQL_C_WCHAR;
            sqlType = w.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            size = std::max<SQLULEN>(w.size(), 1);
            break;
        }
        case VarType::Bytes: {
            const automation::Bytes& b = *v.get<automation::Bytes>();
            store(b.data(), b.size());
            cType = SQL_C_BINARY;
            sqlType = b.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            size = std::max<SQLULEN>(b.size(), 1);
            break;
        }
        default: automation::raiseTypeMismatch();
        }
        if (buffer.empty()) buffer.push_back(0);  // a valid address for an empty value
        check(SQLBindParameter(h_, static_cast<SQLUSMALLINT>(first + i), SQL_PARAM_INPUT, cType, sqlType, size, digits,
                               buffer.data(), static_cast<SQLLEN>(buffer.size()), &length));
    }
}

void Statement::execute(std::string_view sql, const std::vector<Variant>& params,
                        const std::vector<FieldType>& columns) {
    SQLFreeStmt(h_, SQL_CLOSE);
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
    bind(params, 1, columns);
    std::u16string text = toWide(sql);
    check(SQLExecDirectW(h_, wide(text), static_cast<SQLINTEGER>(text.size())));
}

int Statement::callForReturnCode(std::string_view sql, const std::vector<Variant>& params) {
    SQLFreeStmt(h_, SQL_CLOSE);
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
    returnCode_ = 0;
    returnCodeLength_ = 0;
    check(SQLBindParameter(h_, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &returnCode_, sizeof returnCode_,
                           &returnCodeLength_));
    bind(params, 2);
    std::u16string text = toWide(sql);
    check(SQLExecDirectW(h_, wide(text), static_cast<SQLINTEGER>(text.size())));
    // The driver fills an output parameter once the results before it have been read.
    while (moreResults()) {
    }
    if (returnCodeLength_ == SQL_NULL_DATA)
        automation::raise(errors::DatabaseError, "The procedure call returned no code.");
    return returnCode_;
}

Statement::Outcome Statement::readToTheEnd() {
    Outcome outcome;
    do {
        if (columnCount() == 0) {
            outcome.rowsChanged = rowCount();
        } else {
            // Read as the column is typed: a trigger's rows may be of any type.
            outcome.lastAnswer.reset();
            if (fetch()) outcome.lastAnswer = value(0, column(0).type);
        }
    } while (moreResults());
    return outcome;
}

long Statement::rowCount() {
    SQLLEN n = 0;
    check(SQLRowCount(h_, &n));
    return n < 0 ? 0 : static_cast<long>(n);
}

int Statement::columnCount() {
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(h_, &n));
    return n;
}

Column Statement::column(int index) {
    const auto number = static_cast<SQLUSMALLINT>(index + 1);
    std::u16string name(256, u'\0');
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeColW(h_, number, reinterpret_cast<SQLWCHAR*>(name.data()), static_cast<SQLSMALLINT>(name.size()),
                          &nameLength, &sqlType, &size, &digits, &nullable));
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size() - 1));
    Column c;
    c.name = fromWide(name);
    c.type = fieldTypeOfSqlType(sqlType);
    std::u16string base(256, u'\0');
    SQLSMALLINT baseBytes = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(h_, number, SQL_DESC_BASE_COLUMN_NAME, base.data(),
                                       static_cast<SQLSMALLINT>(base.size() * sizeof(char16_t)), &baseBytes, nullptr))) {
        base.resize(std::min<std::size_t>(static_cast<std::size_t>(baseBytes) / sizeof(char16_t), base.size() - 1));
        c.baseColumn = fromWide(base);
    }
    return c;
}

bool Statement::fetch() {
    const SQLRETURN rc = SQLFetch(h_);
    if (rc == SQL_NO_DATA) return false;
    check(rc);
    return true;
}

bool Statement::moreResults() {
    const SQLRETURN rc = SQLMoreResults(h_);
    if (rc == SQL_NO_DATA) return false;
    check(rc);
    return true;
}

Variant Statement::value(int index, FieldType type) {
    const auto number = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN indicator = 0;
    switch (type) {
    case FieldType::Boolean: {
        unsigned char b = 0;
        check(SQLGetData(h_, number, SQL_C_BIT, &b, sizeof b, &indicator));
        return indicator == SQL_NULL_DATA ? Variant::null() : Variant(b != 0);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::BigInt: {
        SQLBIGINT n = 0;
        check(SQLGetData(h_, number, SQL_C_SBIGINT, &n, sizeof n, &indicator));
        return indicator == SQL_NULL_DATA ? Variant::null() : detail::toFieldType(Variant(static_cast<long long>(n)), type);
    }
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        double d = 0;
        check(SQLGetData(h_, number, SQL_C_DOUBLE, &d, sizeof d, &indicator));
        return indicator == SQL_NULL_DATA ? Variant::null() : detail::toFieldType(Variant(d), type);
    }
    case FieldType::Date: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(h_, number, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA) return Variant::null();
        return Variant(runtime::fromCivil(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
    }
    case FieldType::Binary: {
        automation::Bytes bytes;
        unsigned char chunk[8192];
        for (;;) {
            const SQLRETURN rc = SQLGetData(h_, number, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA) break;
            check(rc);
            if (indicator == SQL_NULL_DATA) return Variant::null();
            const std::size_t got = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof chunk)
                                        ? sizeof chunk
                                        : static_cast<std::size_t>(indicator);
            bytes.insert(bytes.end(), chunk, chunk + got);
            if (rc == SQL_SUCCESS) break;
        }
        return Variant(std::move(bytes));
    }
    default: {
        std::u16string text;
        char16_t chunk[4096];
        for (;;) {
            const SQLRETURN rc = SQLGetData(h_, number, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA) break;
            check(rc);
            if (indicator == SQL_NULL_DATA) return Variant::null();
            // A chunk holds its text and a terminating zero.
            const std::size_t room = sizeof chunk / sizeof(char16_t) - 1;
            const std::size_t got = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room * sizeof(char16_t))
                                        ? room
                                        : static_cast<std::size_t>(indicator) / sizeof(char16_t);
            text.append(chunk, got);
            if (rc == SQL_SUCCESS) break;
        }
        return Variant(fromWide(text));
    }
    }
}

}  // namespace db::odbc
