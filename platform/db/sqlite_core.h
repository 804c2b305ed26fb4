#pragma once
// The SQLite engine under a connection: the handle and its prepared statements. Internal to the
// layer.
//
// A statement is prepared once per connection: when it ends it is reset and kept under its text,
// and the next statement of the same text takes it again instead of preparing it anew. The
// translation of a statement from the Access dialect and the columns of a table are kept too,
// the columns for as long as the database's schema does not change.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/core.h"

namespace db {

class SqliteCore;

// One prepared statement, taken from the connection's kept statements or prepared; given back
// to them, reset, when it ends.
class Statement {
public:
    // Refuses a text with more than one statement. `kept`: taken from and given back to the
    // connection's kept statements; otherwise prepared now and finalized at the end.
    Statement(SqliteCore&, std::string_view sqliteSql, bool kept = true);
    ~Statement();  // gives the statement back; never throws
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    void bind(const std::vector<automation::Variant>& params);
    bool step();  // true while there is a row
    int columnCount() const { return sqlite3_column_count(stmt_); }

private:
    SqliteCore& core_;
    std::string text_;
    bool kept_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteCore : public ConnectionCore {
public:
    SqliteCore(sqlite3* db, std::string dataSource);
    ~SqliteCore() override;

    bool isOpen() const override { return db_ != nullptr; }
    bool isBroken() override;
    sqlite3* handle() const;  // raises ObjectClosed
    // Raises the engine's last error with its own message: as Locked when another connection
    // held the database past the wait, as FileFailed when the file could not be read or written
    // (damage reported after a read failed since noteFailedReads, or inside the transaction
    // since it began, included). A failure of the file itself marks the connection broken.
    [[noreturn]] void fail() const;
    // Before a call into the engine that fail() may follow.
    void noteFailedReads() const;

    std::string translate(std::string_view accessSql) const override;
    long run(std::string_view sqliteSql, const std::vector<automation::Variant>& params = {}) override;
    void script(std::string_view sqliteSql) override;
    std::shared_ptr<Recordset> query(std::string_view sqliteSql, bool updatable,
                                     const std::vector<automation::Variant>& params) override;
    std::unique_ptr<RowReader> read(std::string_view sqliteSql, const std::vector<automation::Variant>& params) override;

    std::optional<std::vector<ColumnInfo>> tableColumns(std::string_view table) override;
    bool hasTable(std::string_view name) override;

    std::int64_t insertRow(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<automation::Variant>& values) override;
    void readRow(const std::string& table, std::int64_t rowid, const std::vector<FieldInfo>& fields,
                 std::vector<automation::Variant>& values) override;

protected:
    std::string quote(std::string_view name) const override;
    std::string rowIdentity(const std::string&) override { return "_rowid_"; }
    void closeEngine() noexcept override;
    bool transactionEnded() override { return sqlite3_get_autocommit(handle()) != 0; }
    void openSavepoint(int id, bool outermost) override;
    void releaseSavepoint(int id, bool outermost) override;
    void rollbackSavepoint(int id, bool outermost) override;

private:
    friend class Statement;
    // A kept statement of that text, or a new one (raises as a prepare does).
    sqlite3_stmt* takeStatement(const std::string& text, bool kept = true);
    void giveBack(std::string text, sqlite3_stmt* statement) noexcept;
    // The schema's version: kept columns of tables stand while it is unchanged.
    std::int64_t schemaVersion();
    std::optional<std::vector<ColumnInfo>> readTableColumns(std::string_view table);

    sqlite3* db_;
    mutable bool fileFailed_ = false;
    mutable std::uint64_t failedReadsBefore_ = 0;  // before the last call into the engine
    std::uint64_t failedReadsAtBegin_ = 0;        // when the outermost transaction began
    void dropLeastUsedStatements() noexcept;

    struct Kept {
        std::vector<sqlite3_stmt*> idle;
        std::uint64_t lastUse = 0;
    };
    std::unordered_map<std::string, Kept> kept_;  // idle statements by text
    std::size_t keptCount_ = 0;
    std::uint64_t uses_ = 0;
    mutable std::unordered_map<std::string, std::string> translated_;  // Access text -> SQLite text
    struct KnownColumns {
        std::int64_t schemaVersion;
        std::optional<std::vector<ColumnInfo>> columns;
    };
    std::unordered_map<std::string, KnownColumns> columns_;  // by the table's name in capitals
};

}  // namespace db
