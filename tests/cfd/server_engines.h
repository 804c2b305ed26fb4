#pragma once
// The engines the CFD server database can live on, for the tests that run on each, and how a
// test ends the server's side of a connection on each.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/postgresql/cluster.h"

namespace cfdtest {

// SqlServer: the tests' ODBC driver that answers as SQL Server, over a SQLite file
// (tests/support/fake_sqlserver_odbc).
enum class Engine { SQLite, PostgreSQL, SqlServer };

// The engine's name in a parameterised test's name.
inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    switch (info.param) {
    case Engine::SQLite: return "SQLite";
    case Engine::PostgreSQL: return "PostgreSQLThroughODBC";
    case Engine::SqlServer: return "SqlServerThroughTestDriver";
    }
    return "";
}

// Every other session on the database is ended by the server, as a restart or an idle
// time-out ends it.
inline void endOtherSessions(pgtest::ServerDatabase& database) {
    database.conn().execute(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()",
        {automation::Variant(database.name())});
}

// The database file is replaced by a copy of itself, as a restore from a backup replaces it.
inline void replaceWithCopy(const std::filesystem::path& file) {
    const std::filesystem::path copy = file.string() + ".copy";
    std::filesystem::copy_file(file, copy);
    std::filesystem::rename(copy, file);
}

}  // namespace cfdtest
