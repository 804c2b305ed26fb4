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
#include "platform/db/read_watch_vfs.h"
#include "platform/db/recordset_state.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;

namespace {

// Statements kept idle per connection, at most; beyond it a statement that ends is finalized.
constexpr std::size_t MaxKeptStatements = 256;
// Translations kept per connection, at most; the whole set is dropped when it is full.
constexpr std::size_t MaxKeptTranslations = 1024;

}  // namespace

// ---- Statement ----

Statement::Statement(SqliteCore& core, std::string_view sql, bool kept) : core_(core), text_(sql), kept_(kept) {
    stmt_ = core.takeStatement(text_, kept);
}

Statement::~Statement() {
    if (kept_)
        core_.giveBack(std::move(text_), stmt_);
    else
        sqlite3_finalize(stmt_);
}

sqlite3_stmt* SqliteCore::takeStatement(const std::string& text, bool kept) {
    sqlite3* db = handle();
    if (auto found = kept_.find(text); kept && found != kept_.end() && !found->second.idle.empty()) {
        sqlite3_stmt* statement = found->second.idle.back();
        found->second.idle.pop_back();
        found->second.lastUse = ++uses_;
        --keptCount_;
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    noteFailedReads();
    if (sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           &tail) != SQLITE_OK)
        fail();
    if (!statement) automation::raise(errors::DatabaseError, "The statement is empty.");
    const std::string_view rest(tail, static_cast<std::size_t>(text.data() + text.size() - tail));
    for (char c : rest) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') {
            sqlite3_finalize(statement);
            automation::raise(errors::DatabaseError, "Characters found after end of SQL statement.");
        }
    }
    return statement;
}

void SqliteCore::giveBack(std::string text, sqlite3_stmt* statement) noexcept {
    if (!statement) return;
    // A statement that outlived its connection's close is finalized.
    if (!db_) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);  // ends its read, so no lock is held by a kept statement
    sqlite3_clear_bindings(statement);
    if (keptCount_ >= MaxKeptStatements) dropLeastUsedStatements();
    try {
        Kept& kept = kept_[std::move(text)];
        kept.idle.push_back(statement);
        kept.lastUse = ++uses_;
        ++keptCount_;
    } catch (...) {
        sqlite3_finalize(statement);
    }
}

// Statements used once (their text carries a document's key) must not push out those used all
// the time: the half used longest ago goes.
void SqliteCore::dropLeastUsedStatements() noexcept {
    std::vector<std::pair<std::uint64_t, const std::string*>> byUse;
    for (const auto& [text, kept] : kept_) byUse.emplace_back(kept.lastUse, &text);
    std::sort(byUse.begin(), byUse.end());
    std::vector<std::string> dropped;
    for (const auto& [use, text] : byUse) {
        if (keptCount_ <= MaxKeptStatements / 2) break;
        Kept& kept = kept_.at(*text);
        for (sqlite3_stmt* statement : kept.idle) sqlite3_finalize(statement);
        keptCount_ -= kept.idle.size();
        dropped.push_back(*text);
    }
    for (const std::string& text : dropped) kept_.erase(text);
}

void Statement::bind(const std::vector<Variant>& params) {
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(params.size()))
        automation::raise(errors::DatabaseError, "The statement has " + std::to_string(expected) +
                                                     " parameter(s) and " + std::to_string(params.size()) +
                                                     " value(s) were given.");
    for (std::size_t i = 0; i < params.size(); ++i) detail::bindValue(stmt_, static_cast<int>(i + 1), params[i]);
}

bool Statement::step() {
    core_.noteFailedReads();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    core_.fail();
}

// ---- SqliteCore ----

SqliteCore::SqliteCore(sqlite3* db, std::string dataSource) : ConnectionCore(std::move(dataSource)), db_(db) {}

SqliteCore::~SqliteCore() { close(); }

void SqliteCore::closeEngine() noexcept {
    for (auto& [text, kept] : kept_)
        for (sqlite3_stmt* statement : kept.idle) sqlite3_finalize(statement);
    kept_.clear();
    keptCount_ = 0;
    columns_.clear();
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
    const std::string message = sqlite3_errmsg(db_);
    switch (code & 0xFF) {
    case SQLITE_BUSY:
        // Every transaction takes the write lock when it begins. Refused inside one, the lock it
        // waited for is the file's, which readers keep: its commit (or a change too big to keep
        // in memory) could not be written while another connection went on reading. Refused
        // outside, another connection was writing.
        automation::raiseAbout(sqlite3_get_autocommit(db_) ? errors::Locked : errors::InUse, message, dataSource());
    case SQLITE_LOCKED: automation::raiseAbout(errors::Locked, message, dataSource());
    case SQLITE_FULL: automation::raiseAbout(errors::DiskFull, message, dataSource());
    case SQLITE_READONLY:
        if (code != SQLITE_READONLY_DBMOVED) automation::raiseAbout(errors::ReadOnly, message, dataSource());
        // The file was renamed or deleted under the connection: told as a file that failed.
        [[fallthrough]];
    case SQLITE_IOERR: fileFailed_ = true; automation::raiseAbout(errors::FileFailed, message, dataSource());
    case SQLITE_CORRUPT:
        // The engine's words for a read the disk or the share failed too (read_watch_vfs.h), and
        // for the rest of a transaction in which one failed: told as the file that could not be
        // read, never as a damaged one.
        if (detail::failedReadsOnThisThread() != failedReadsBefore_ ||
            (!sqlite3_get_autocommit(db_) && detail::failedReadsOnThisThread() != failedReadsAtBegin_)) {
            fileFailed_ = true;
            automation::raiseAbout(errors::FileFailed, message, dataSource());
        }
        // Read whole and found damaged: the file's own state, whatever the statement.
        automation::raiseAbout(errors::Damaged, message, dataSource());
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: fileFailed_ = true; automation::raiseAbout(errors::CannotOpen, message, dataSource());
    default: break;
    }
    // A name the database lacks is told as such, naming it.
    for (const auto& [prefix, number] : {std::pair{std::string_view("no such column: "), errors::MissingColumn},
                                         std::pair{std::string_view("no such table: "), errors::MissingTable}})
        if (message.starts_with(prefix)) automation::raiseAbout(number, message, message.substr(prefix.size()));
    automation::raise(errors::DatabaseError, message);
}

void SqliteCore::noteFailedReads() const { failedReadsBefore_ = detail::failedReadsOnThisThread(); }

bool SqliteCore::isBroken() {
    if (!db_) return false;
    int moved = 0;
    // The engine's own test: the file it opened has been renamed or deleted since (a shared
    // file restored or replaced); the connection would go on with a file nobody else sees.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    return fileFailed_ || moved != 0;
}

std::string SqliteCore::quote(std::string_view name) const { return detail::quoteIdentifier(name); }

std::string SqliteCore::translate(std::string_view accessSql) const {
    std::string text(accessSql);
    if (auto found = translated_.find(text); found != translated_.end()) return found->second;
    std::string sqlite = translateSql(accessSql);
    if (translated_.size() >= MaxKeptTranslations) translated_.clear();
    translated_.emplace(std::move(text), sqlite);
    return sqlite;
}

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
    if (outermost) failedReadsAtBegin_ = detail::failedReadsOnThisThread();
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
    if (count == 0) return;
    // Each field's column: the set's fields mostly follow the table's columns in order, so each
    // search starts after the column the field before took, and a row is read in one pass.
    int next = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].updatable) continue;
        for (int k = 0; k < count; ++k) {
            const int c = (next + k) % count;
            if (detail::iequals(fields[i].column, sqlite3_column_name(st.get(), c))) {
                values[i] = detail::readValue(sqlite3_column_value(st.get(), c), fields[i].type);
                next = c + 1;
                break;
            }
        }
    }
}

std::int64_t SqliteCore::schemaVersion() {
    Statement st(*this, "PRAGMA schema_version");
    return st.step() ? sqlite3_column_int64(st.get(), 0) : -1;
}

std::optional<std::vector<ColumnInfo>> SqliteCore::tableColumns(std::string_view table) {
    std::string name(table);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const std::int64_t version = schemaVersion();
    if (auto found = columns_.find(name); found != columns_.end() && found->second.schemaVersion == version)
        return found->second.columns;
    auto columns = readTableColumns(table);
    columns_[std::move(name)] = KnownColumns{version, columns};
    return columns;
}

std::optional<std::vector<ColumnInfo>> SqliteCore::readTableColumns(std::string_view table) {
    {
        Statement st(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
        st.bind({Variant(std::string(table))});
        if (!st.step()) return std::nullopt;
    }
    Statement st(*this, "PRAGMA table_info(" + detail::quoteIdentifier(table) + ")");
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
