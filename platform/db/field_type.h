#pragma once
// The types a column has for the components: the host database's own types (Access), read
// from the declared type of a SQLite column, with the codes DAO and ADO give them.

#include <string_view>

#include "platform/automation/variant.h"

namespace db {

enum class FieldType {
    Boolean,     // stored 0/1, read as Boolean (Access writes True as -1; any non-zero is True)
    Byte,
    Integer,     // 16-bit
    Long,        // 32-bit
    BigInt,
    Currency,    // a Double rounded to 4 decimals when stored
    Single,
    Double,
    Date,        // stored as text "yyyy-mm-dd hh:nn:ss", so that comparison and ORDER BY work
    Text,
    Memo,
    Guid,
    Binary,      // bytes
    Unknown,     // an expression whose values had no type to go by
};

// The declared type of a column ("BOOLEAN", "CURRENCY", "DATETIME", "SMALLINT", "INTEGER",
// "SINGLE", "DOUBLE", "TEXT", "LONGTEXT", "BLOB" and their usual synonyms, SQL Server's "BIT",
// "MONEY", "NVARCHAR(50)", "NTEXT", "VARBINARY", "IMAGE" ..., PostgreSQL's "BYTEA"). Letter case
// and a size in parentheses are ignored; an empty or unknown declaration gives Unknown.
// A schema declares long texts as LONGTEXT, not MEMO: SQLite gives a type name without "TEXT",
// "CHAR" or "CLOB" numeric affinity, and would store the text "0012" as the number 12.
FieldType fieldTypeFromDeclaration(std::string_view declaredType);
// The most characters a short-text declaration takes: 200 for "NVARCHAR(200)"; 0 (no limit) for
// any other type and for a short text declared without a size.
int textSizeFromDeclaration(std::string_view declaredType);

// DAO's type codes (dbBoolean = 1 ... dbMemo = 12, dbGUID = 15, dbBigInt = 16); Unknown gives
// dbText, as DAO types a computed text column.
int daoTypeCode(FieldType);
// ADO's type codes (adBoolean = 11, adSmallInt = 2, adInteger = 3, adCurrency = 6, adDate = 7,
// adVarWChar = 202, adLongVarWChar = 203, adLongVarBinary = 205 ...).
int adoTypeCode(FieldType);
const char* fieldTypeName(FieldType);

// The Variant type a value of the field is read as (Null aside).
automation::VarType variantType(FieldType);

}  // namespace db
