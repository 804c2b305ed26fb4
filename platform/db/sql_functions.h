#pragma once
// The Access functions of the query texts, registered on every connection under names of their
// own ("acc_left", ...), so that SQLite's functions of the same name (date, round, trim,
// replace, format, instr) keep theirs. Also Access's Like, through SQLite's like().

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace db {

// The registered name of an Access function (IIf -> "iif", Nz -> "acc_nz", letter case
// ignored); nullopt for a name that is not one (Count, Sum, Max ... pass unchanged).
std::optional<std::string> sqlFunctionName(std::string_view accessName);

// Raises automation::AutomationError when the engine refuses a registration.
void registerSqlFunctions(sqlite3*);

}  // namespace db
