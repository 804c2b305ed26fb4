#pragma once
// The engine under a connection, as the connection, its recordsets and the DAO view use it: the
// statements in the engine's own SQL, the stack of savepoints, the rows of updatable sets by
// their identity, and the recordsets that are open on it. Internal to the layer.
//
// Two engines stand behind it: SQLite (sqlite_core.h), the embedded default, and a server engine
// reached through ODBC (odbc_core.h). The frames of transactions are kept here once; an engine
// only opens, releases and rolls back one savepoint at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/db/recordset.h"

namespace db {

struct RecordsetState;
class RowReader;

// How long a connection waits for a lock another connection holds before the statement fails
// with errors::Locked: long enough for another user's short transaction, short enough that no
// one waits unbounded.
inline constexpr int LockWaitMillis = 5000;

struct ColumnInfo {
    std::string name;
    std::string declaredType;
    bool notNull = false;
    bool hasDefault = false;
    bool rowidAlias = false;  // the row identity column: the autonumber key
    int textSize = 0;         // the most characters of a short-text column; 0: no limit
};

class ConnectionCore : public std::enable_shared_from_this<ConnectionCore> {
public:
    explicit ConnectionCore(std::string dataSource);
    virtual ~ConnectionCore();
    ConnectionCore(const ConnectionCore&) = delete;
    ConnectionCore& operator=(const ConnectionCore&) = delete;

    virtual bool isOpen() const = 0;
    // The link to the database is gone: the engine says so (a server that ended the session, a
    // database file moved or deleted under the connection), or a statement failed for that
    // reason. Only a new connection reaches the database again.
    virtual bool isBroken() = 0;
    // Abandons the pending edits of open recordsets, closes them and the engine's connection.
    void close() noexcept;
    // What the connection reaches, for showing and reopening: never an account or password.
    const std::string& dataSource() const { return dataSource_; }

    // A statement in the Access dialect, in this engine's SQL.
    virtual std::string translate(std::string_view accessSql) const = 0;

    // One statement in the engine's SQL; the rows it changed.
    virtual long run(std::string_view sql, const std::vector<automation::Variant>& params = {}) = 0;
    // Several statements in the engine's SQL, not translated (schema files).
    virtual void script(std::string_view sql) = 0;
    // Opens a recordset on a statement in the engine's SQL.
    virtual std::shared_ptr<Recordset> query(std::string_view sql, bool updatable,
                                             const std::vector<automation::Variant>& params) = 0;
    // Reads the rows of a statement in the engine's SQL one at a time (row_reader.h). This one
    // walks a recordset; an engine that can step through its result overrides it.
    virtual std::unique_ptr<RowReader> read(std::string_view sql, const std::vector<automation::Variant>& params);

    // Savepoints. A user frame is a transaction of the caller; a row frame guards a new row.
    // Frames end in any order: a row frame that ends under a later frame is released when the
    // frames above it have ended; a user frame that ends takes the frames above it with it.
    // The outermost frame is the transaction, and takes the database's write lock at its start
    // (Connection::beginTrans), of the scope given when there is one: a row frame writes a row,
    // and a user frame is a transaction that will write.
    int beginFrame(bool user, std::string_view lockScope = {});
    void releaseFrame(int id);
    void commitUserFrame();    // the innermost user frame
    void rollbackUserFrame();  // the innermost user frame
    int userLevel() const;

    // The columns of a table; nullopt when the name is not a table (a view, or nothing).
    virtual std::optional<std::vector<ColumnInfo>> tableColumns(std::string_view table) = 0;
    virtual bool hasTable(std::string_view name) = 0;

    // Rows of the table of an updatable set, by their identity (the autonumber key).
    // Inserts a row with these columns (the others take their defaults); its identity.
    virtual std::int64_t insertRow(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<automation::Variant>& values) = 0;
    // Sets columns of the row; the rows changed (0 when it is gone).
    long updateRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                   const std::vector<automation::Variant>& values);
    // Writes the row again with its identity and these columns (a new row lost with a
    // rolled-back frame).
    virtual void restoreRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                            const std::vector<automation::Variant>& values);
    void deleteRow(const std::string& table, std::int64_t rowid);
    // Reads the row into `values`, for the fields that come from the table.
    virtual void readRow(const std::string& table, std::int64_t rowid, const std::vector<FieldInfo>& fields,
                         std::vector<automation::Variant>& values) = 0;

    void attach(RecordsetState*);
    void detach(RecordsetState*) noexcept;

protected:
    // A table or column name, quoted for the engine.
    virtual std::string quote(std::string_view name) const = 0;
    // The engine's own name for the identity of a table's rows, quoted.
    virtual std::string rowIdentity(const std::string& table) = 0;
    // One statement whose parameters are written to the columns of the table, in order; the
    // parameters after those are the row's identity. An engine that types its parameters binds
    // each as its column's type.
    virtual long runOnColumns(std::string_view sql, const std::vector<automation::Variant>& params,
                              const std::string& table, const std::vector<std::string>& columns) {
        (void)table, (void)columns;
        return run(sql, params);
    }
    virtual void closeEngine() noexcept = 0;
    // True when the engine ended the transaction on its own (an error rolled it back): the frames
    // went with it.
    virtual bool transactionEnded() = 0;
    // One savepoint, numbered by its depth among the open frames (1 the outermost): a name is
    // used again only once the savepoint that had it has ended, so the engine's statements for
    // savepoints are the same few texts. The outermost one is the transaction itself, which
    // holds the database's write lock from its start, having waited for it at most
    // LockWaitMillis (errors::Locked).
    virtual void openSavepoint(int id, bool outermost) = 0;
    // Releases the savepoint and every one opened inside it.
    virtual void releaseSavepoint(int id, bool outermost) = 0;
    // Undoes what was done since the savepoint opened, and ends it.
    virtual void rollbackSavepoint(int id, bool outermost) = 0;

    static std::string savepointName(int id) { return "acc_sp" + std::to_string(id); }
    // The scope of the write lock the outermost frame being opened takes ("" for the whole
    // database), for an engine whose write lock can be narrower than the database.
    const std::string& writeLockScope() const { return writeLockScope_; }
    std::shared_ptr<Recordset> makeRecordset(std::unique_ptr<RecordsetState>);

private:
    struct Frame {
        int id;
        bool user;
        bool ended;
    };
    void forgetEndedTransaction();
    void releaseEndedFrames();

    std::string dataSource_;
    std::vector<Frame> frames_;
    int nextFrame_ = 1;
    std::string writeLockScope_;
    std::vector<RecordsetState*> recordsets_;
};

}  // namespace db
