#pragma once
// The engines whose SQL the Access dialect is translated into.

namespace db {

enum class SqlTarget {
    SQLite,      // the embedded default
    PostgreSQL,  // a server engine reached through ODBC
    SqlServer,   // a server engine reached through ODBC (T-SQL)
};

}  // namespace db
