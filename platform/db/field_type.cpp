#include "platform/db/field_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace db {

namespace {

// The type name alone: upper case, without a size "(50)", "UNSIGNED" or a collation.
std::string baseName(std::string_view declared) {
    std::string name;
    for (char c : declared) {
        if (c == '(') break;
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    name = name.substr(first);
    const auto blank = name.find(' ');
    // Two-word names that matter: "DOUBLE PRECISION", "LONG TEXT", "LONG BINARY".
    if (blank != std::string::npos) {
        const std::string second = name.substr(blank + 1, name.find(' ', blank + 1) - blank - 1);
        const std::string first = name.substr(0, blank);
        if (first == "LONG" && (second == "TEXT" || second == "VARCHAR")) return "MEMO";
        if (first == "LONG" && (second == "BINARY" || second == "VARBINARY")) return "BLOB";
        return first;
    }
    return name;
}

}  // namespace

FieldType fieldTypeFromDeclaration(std::string_view declaredType) {
    const std::string n = baseName(declaredType);
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* x) { return n == x; });
    };
    if (n.empty()) return FieldType::Unknown;
    if (is({"BOOLEAN", "BOOL", "BIT", "YESNO", "LOGICAL"})) return FieldType::Boolean;
    if (is({"BYTE", "TINYINT"})) return FieldType::Byte;
    if (is({"SMALLINT", "SHORT", "INT2", "INTEGER2"})) return FieldType::Integer;
    if (is({"INTEGER", "INT", "LONG", "INT4", "MEDIUMINT", "COUNTER", "AUTOINCREMENT", "AUTONUMBER"}))
        return FieldType::Long;
    if (is({"BIGINT", "INT8"})) return FieldType::BigInt;
    if (is({"CURRENCY", "MONEY", "SMALLMONEY"})) return FieldType::Currency;
    if (is({"SINGLE", "FLOAT4", "REAL4"})) return FieldType::Single;
    if (is({"DOUBLE", "FLOAT", "FLOAT8", "REAL", "NUMERIC", "DECIMAL", "NUMBER"})) return FieldType::Double;
    if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP", "DATETIME2", "SMALLDATETIME"})) return FieldType::Date;
    if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "CLOB", "NTEXT", "HYPERLINK"})) return FieldType::Memo;
    if (is({"TEXT", "VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "STRING", "ALPHANUMERIC"}))
        // SQL Server's TEXT is its memo type; Access's TEXT is a short text. The schemas here
        // declare LONGTEXT for long texts, so TEXT stays Text.
        return FieldType::Text;
    if (is({"UNIQUEIDENTIFIER", "GUID"})) return FieldType::Guid;
    if (is({"BLOB", "BINARY", "VARBINARY", "LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL", "BYTEA"}))
        return FieldType::Binary;
    return FieldType::Unknown;
}

int textSizeFromDeclaration(std::string_view declaredType) {
    if (fieldTypeFromDeclaration(declaredType) != FieldType::Text) return 0;
    const auto open = declaredType.find('(');
    if (open == std::string_view::npos) return 0;
    int size = 0;
    for (std::size_t i = open + 1;
         i < declaredType.size() && std::isdigit(static_cast<unsigned char>(declaredType[i])) && size < 100000000; ++i)
        size = size * 10 + (declaredType[i] - '0');
    return size;
}

int daoTypeCode(FieldType t) {
    switch (t) {
    case FieldType::Boolean: return 1;
    case FieldType::Byte: return 2;
    case FieldType::Integer: return 3;
    case FieldType::Long: return 4;
    case FieldType::Currency: return 5;
    case FieldType::Single: return 6;
    case FieldType::Double: return 7;
    case FieldType::Date: return 8;
    case FieldType::Binary: return 11;
    case FieldType::Text: return 10;
    case FieldType::Memo: return 12;
    case FieldType::Guid: return 15;
    case FieldType::BigInt: return 16;
    case FieldType::Unknown: return 10;
    }
    return 10;
}

int adoTypeCode(FieldType t) {
    switch (t) {
    case FieldType::Boolean: return 11;
    case FieldType::Byte: return 17;
    case FieldType::Integer: return 2;
    case FieldType::Long: return 3;
    case FieldType::Currency: return 6;
    case FieldType::Single: return 4;
    case FieldType::Double: return 5;
    case FieldType::Date: return 7;
    case FieldType::Binary: return 205;
    case FieldType::Text: return 202;
    case FieldType::Memo: return 203;
    case FieldType::Guid: return 72;
    case FieldType::BigInt: return 20;
    case FieldType::Unknown: return 12;  // adVariant
    }
    return 12;
}

const char* fieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::Boolean: return "Boolean";
    case FieldType::Byte: return "Byte";
    case FieldType::Integer: return "Integer";
    case FieldType::Long: return "Long";
    case FieldType::BigInt: return "BigInt";
    case FieldType::Currency: return "Currency";
    case FieldType::Single: return "Single";
    case FieldType::Double: return "Double";
    case FieldType::Date: return "Date";
    case FieldType::Text: return "Text";
    case FieldType::Memo: return "Memo";
    case FieldType::Guid: return "GUID";
    case FieldType::Binary: return "Binary";
    case FieldType::Unknown: return "Unknown";
    }
    return "Unknown";
}

automation::VarType variantType(FieldType t) {
    using automation::VarType;
    switch (t) {
    case FieldType::Boolean: return VarType::Boolean;
    case FieldType::Byte:
    case FieldType::Integer: return VarType::Integer;
    case FieldType::Long: return VarType::Long;
    case FieldType::Currency:
    case FieldType::Double: return VarType::Double;
    case FieldType::Single: return VarType::Single;
    case FieldType::Date: return VarType::Date;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid: return VarType::String;
    case FieldType::Binary: return VarType::Bytes;
    case FieldType::BigInt:  // Long when the value fits, else Double
    case FieldType::Unknown: return VarType::Variant;
    }
    return VarType::Variant;
}

}  // namespace db
