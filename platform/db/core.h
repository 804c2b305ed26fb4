#pragma once
// The engine under a connection: the SQLite handle, statements, the stack of savepoints and the
// recordsets that are open on it. Internal to the layer.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/recordset.h"

namespace db {

class ConnectionCore;

// One prepared statement.
class Statement {
public:
    // Refuses a text with more than one statement.
    Statement(ConnectionCore&, std::string_view sqliteSql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    void bind(const std::vector<automation::Variant>& params);
    bool step();  // true while there is a row
    int columnCount() const { return sqlite3_column_count(stmt_); }

private:
    ConnectionCore& core_;
    sqlite3_stmt* stmt_ = nullptr;
};

struct ColumnInfo {
    std::string name;
    std::string declaredType;
    bool notNull = false;
    bool hasDefault = false;
    bool rowidAlias = false;  // the INTEGER PRIMARY KEY: the autonumber
};

class ConnectionCore : public std::enable_shared_from_this<ConnectionCore> {
public:
    ConnectionCore(sqlite3* db, std::string dataSource);
    ~ConnectionCore();
    ConnectionCore(const ConnectionCore&) = delete;
    ConnectionCore& operator=(const ConnectionCore&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    // Abandons the pending edits of open recordsets, closes them and the database.
    void close() noexcept;
    sqlite3* handle() const;  // raises ObjectClosed
    const std::string& dataSource() const { return dataSource_; }

    // Raises the engine's last error with its own message.
    [[noreturn]] void fail() const;

    // One statement in SQLite SQL; the rows it changed.
    long run(std::string_view sqliteSql, const std::vector<automation::Variant>& params = {});
    void script(std::string_view sqliteSql);

    // Savepoints. A user frame is a transaction of the caller; a row frame guards a new row.
    // Frames end in any order: a row frame that ends under a later frame is released when the
    // frames above it have ended; a user frame that ends takes the frames above it with it.
    int beginFrame(bool user);
    void releaseFrame(int id);
    void commitUserFrame();    // the innermost user frame
    void rollbackUserFrame();  // the innermost user frame
    int userLevel() const;

    // The columns of a table; nullopt when the name is not a table (a view, or nothing).
    std::optional<std::vector<ColumnInfo>> tableColumns(std::string_view table) const;
    bool hasTable(std::string_view name) const;

    // Opens a recordset on a statement in SQLite SQL.
    std::shared_ptr<Recordset> query(std::string_view sqliteSql, bool updatable,
                                     const std::vector<automation::Variant>& params);

    void attach(RecordsetState*);
    void detach(RecordsetState*) noexcept;

private:
    struct Frame {
        int id;
        bool user;
        bool ended;
    };
    void releaseEndedFrames();
    std::string savepointName(int id) const { return "acc_sp" + std::to_string(id); }

    sqlite3* db_;
    std::string dataSource_;
    std::vector<Frame> frames_;
    int nextFrame_ = 1;
    std::vector<RecordsetState*> recordsets_;
};

}  // namespace db
