#pragma once
// What SQL Server refuses of a statement before it runs it, with the engine's own numbers and
// texts, for the tests' driver (driver.cpp says what it models and what it does not):
//   207, 208  a table's or column's name spelled in another case than the catalog's, as a
//             database of a case-sensitive collation refuses it (the catalog views as the
//             engine spells them: INFORMATION_SCHEMA.COLUMNS, TABLE_NAME ...)
//   257       a parameter bound as characters (Null included) written to a binary column
//   334       an OUTPUT clause without INTO on a table with a trigger
//   544       a value for the identity column while IDENTITY_INSERT is not on for its table

#include <sql.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>

namespace fake_sqlserver {

struct Refusal {
    std::string state;
    int native = 0;
    std::string message;
};

// The SQL type each parameter was bound with, by its number (1 the first).
using BoundTypes = std::map<int, SQLSMALLINT>;

// The first refusal the engine would give the statement text (a batch included); none when it
// takes it. `identityInsert` is the table the session has IDENTITY_INSERT on for ("" for none).
std::optional<Refusal> refusal(sqlite3* db, const std::string& text, const BoundTypes& bound,
                               const std::string& identityInsert);

}  // namespace fake_sqlserver
