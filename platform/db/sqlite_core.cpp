#include "platform/db/sqlite_core.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "platform/automation/error.h"
#include "platform/db/dialect.h"
#include "platform/db/errors.h"
#include "platform/db/field_type.h"
#include "platform/db/recordset_state.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;

// ---- Statement ----

Statement::Statement(SqliteCore& core, std::string_view sql) : core_(core) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(core.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK)
        core.fail();
    if (!stmt_) automation::raise(errors::DatabaseError, "The statement is empty.");
    const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    for (char c : rest) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            automation::raise(errors::DatabaseError, "Characters found after end of SQL statement.");
        }
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(const std::vector<Variant>& params) {
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(params.size()))
        automation::raise(errors::DatabaseError, "The statement has " + std::to_string(expected) +
                                                     " parameter(s) and " + std::to_string(params.size()) +
                                                     " value(s) were given.");
    for (std::size_t i = 0; i < params.size(); ++i) detail::bindValue(stmt_, static_cast<int>(i + 1), params[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    core_.fail();
}

// ---- SqliteCore ----

SqliteCore::SqliteCore(sqlite3* db, std::string dataSource) : ConnectionCore(std::move(dataSource)), db_(db) {}

SqliteCore::~SqliteCore() { close(); }

void SqliteCore::closeEngine() noexcept {
    sqlite3_close_v2(db_);  // an open transaction is rolled back
    db_ = nullptr;
}

sqlite3* SqliteCore::handle() const {
    if (!db_) automation::raise(errors::ObjectClosed, "Operation is not allowed when the object is closed.");
    return db_;
}

void SqliteCore::fail() const {
    if (!db_) automation::raise(errors::DatabaseError, "The database is closed.");
    const int code = sqlite3_extended_errcode(db_);
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: automation::raiseAbout(errors::Locked, sqlite3_errmsg(db_), dataSource());
    case SQLITE_FULL: automation::raiseAbout(errors::DiskFull, sqlite3_errmsg(db_), dataSource());
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: fileFailed_ = true; break;
    default: break;
    }
    if (code == SQLITE_READONLY_DBMOVED) fileFailed_ = true;
    const std::string message = sqlite3_errmsg(db_);
    // A name the database lacks is told as such, naming it.
    for (const auto& [prefix, number] : {std::pair{std::string_view("no such column: "), errors::MissingColumn},
                                         std::pair{std::string_view("no such table: "), errors::MissingTable}})
        if (message.starts_with(prefix)) automation::raiseAbout(number, message, message.substr(prefix.size()));
    automation::raise(errors::DatabaseError, message);
}

bool SqliteCore::isBroken() {
    if (!db_) return false;
    int moved = 0;
    // The engine's own test: the file it opened has been renamed or deleted since (a shared
    // file restored or replaced); the connection would go on with a file nobody else sees.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    return fileFailed_ || moved != 0;
}

std::string SqliteCore::quote(std::string_view name) const { return detail::quoteIdentifier(name); }

std::string SqliteCore::translate(std::string_view accessSql) const { return translateSql(accessSql); }

long SqliteCore::run(std::string_view sql, const std::vector<Variant>& params) {
    Statement st(*this, sql);
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_column_count(st.get()) == 0 ? static_cast<long>(sqlite3_changes(db_)) : 0;
}

void SqliteCore::script(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string description = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        automation::raise(errors::DatabaseError, description);
    }
}

// SQLite's savepoint outside a transaction begins a deferred one, which takes the write lock
// only at its first write and, when another connection holds it then, fails at once instead of
// waiting. The transaction is therefore begun IMMEDIATE, which waits for the lock through the
// busy handler, and ends as a transaction does; the savepoints inside it nest as usual.
void SqliteCore::openSavepoint(int id, bool outermost) {
    run(outermost ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT " + savepointName(id));
}

void SqliteCore::releaseSavepoint(int id, bool outermost) {
    run(outermost ? std::string("COMMIT") : "RELEASE " + savepointName(id));
}

void SqliteCore::rollbackSavepoint(int id, bool outermost) {
    if (outermost) {
        run("ROLLBACK");
        return;
    }
    run("ROLLBACK TO " + savepointName(id));
    run("RELEASE " + savepointName(id));
}

std::int64_t SqliteCore::insertRow(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<Variant>& values) {
    std::string sql = "INSERT INTO " + detail::quoteIdentifier(table);
    if (columns.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string list, marks;
        for (const std::string& n : columns) {
            list += (list.empty() ? "" : ", ") + detail::quoteIdentifier(n);
            marks += marks.empty() ? "?" : ", ?";
        }
        sql += " (" + list + ") VALUES (" + marks + ")";
    }
    run(sql, values);
    return sqlite3_last_insert_rowid(handle());
}

void SqliteCore::readRow(const std::string& table, std::int64_t rowid, const std::vector<FieldInfo>& fields,
                         std::vector<Variant>& values) {
    Statement st(*this, "SELECT * FROM " + detail::quoteIdentifier(table) + " WHERE _rowid_ = ?");
    st.bind({Variant(rowid)});
    if (!st.step()) return;
    const int count = st.columnCount();
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(st.get(), c);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].updatable && detail::iequals(fields[i].column, name))
                values[i] = detail::readValue(sqlite3_column_value(st.get(), c), fields[i].type);
    }
}

std::optional<std::vector<ColumnInfo>> SqliteCore::tableColumns(std::string_view table) {
    auto* self = this;
    {
        Statement st(*self, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
        st.bind({Variant(std::string(table))});
        if (!st.step()) return std::nullopt;
    }
    Statement st(*self, "PRAGMA table_info(" + detail::quoteIdentifier(table) + ")");
    std::vector<ColumnInfo> columns;
    int pkColumns = 0;
    while (st.step()) {
        ColumnInfo c;
        auto textAt = [&](int i) {
            const unsigned char* p = sqlite3_column_text(st.get(), i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        c.name = textAt(1);
        c.declaredType = textAt(2);
        c.notNull = sqlite3_column_int(st.get(), 3) != 0;
        c.hasDefault = sqlite3_column_type(st.get(), 4) != SQLITE_NULL;
        c.textSize = textSizeFromDeclaration(c.declaredType);
        if (sqlite3_column_int(st.get(), 5) > 0) {
            ++pkColumns;
            std::string upper = c.declaredType;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
            c.rowidAlias = upper == "INTEGER";
        }
        columns.push_back(std::move(c));
    }
    if (pkColumns != 1)
        for (ColumnInfo& c : columns) c.rowidAlias = false;
    return columns;
}

bool SqliteCore::hasTable(std::string_view name) {
    auto* self = this;
    Statement st(*self, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE");
    st.bind({Variant(std::string(name))});
    return st.step();
}

}  // namespace db
