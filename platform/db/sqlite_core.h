#pragma once
// The SQLite engine under a connection: the handle and its prepared statements. Internal to the
// layer.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/core.h"

namespace db {

class SqliteCore;

// One prepared statement.
class Statement {
public:
    // Refuses a text with more than one statement.
    Statement(SqliteCore&, std::string_view sqliteSql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    void bind(const std::vector<automation::Variant>& params);
    bool step();  // true while there is a row
    int columnCount() const { return sqlite3_column_count(stmt_); }

private:
    SqliteCore& core_;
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
    // held the database past the wait. A failure of the file itself marks the connection broken.
    [[noreturn]] void fail() const;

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
    sqlite3* db_;
    mutable bool fileFailed_ = false;
};

}  // namespace db
