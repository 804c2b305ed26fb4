#pragma once
// A connection to a database: the host database (ADO's `Conn`) and the CFD server database.
// SQLite is the embedded engine; a server engine (PostgreSQL, SQL Server) is reached through
// ODBC. Statements are written in the Access dialect (dialect.h), translated for the engine in
// use, and may carry "?" placeholders bound to Variants. Every failure raises automation::AutomationError; the
// engine's own message is the description.
//
// The host hands its connection to components as an object reference in a Variant; C++ callers
// take it back with std::dynamic_pointer_cast<db::Connection>.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/db/recordset.h"
#include "platform/db/row_reader.h"

namespace db {

// Where a connection goes. A connection text in the ADO form ("Provider=...;Data Source=...;
// Initial Catalog=...;User ID=...;Password=...") or a bare file path. Provider "SQLite" (or
// none) opens the file named by Data Source; ":memory:" opens a private database in memory.
// An ODBC text ("Driver={PostgreSQL Unicode};Server=...;Port=...;Database=...;Uid=...;Pwd=..."
// or "DSN=..."), whole or as the Data Source, goes to a server engine through ODBC, whatever the
// provider; so does a data source name with the provider "ODBC" or "MSDASQL". The catalog, user
// and password complete it where the text does not give them.
// The password is kept only to hand to an engine that wants one; it is never logged or shown.
struct ConnectionDescription {
    std::string provider;
    std::string dataSource;
    std::string initialCatalog;
    std::string userId;
    std::string password;

    static ConnectionDescription parse(std::string_view connectionText);
    static ConnectionDescription file(std::string path);
    bool isSQLite() const;
    bool isOdbc() const;
    // Where the connection goes, for showing (a file, or a server engine's text): never the
    // account or the password.
    std::string shown() const;
};

class Connection : public automation::Object {
public:
    // Open an existing database (or ":memory:"). A missing file is an error: a typing mistake
    // in a path must not create an empty database.
    static std::shared_ptr<Connection> open(const ConnectionDescription&);
    static std::shared_ptr<Connection> openFile(const std::string& path);
    // Create a new, empty database file (an existing file is an error) and open it.
    static std::shared_ptr<Connection> create(const std::string& path);

    ~Connection() override;  // closes; never throws
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const automation::ClassInfo& classInfo() const override;

    bool isOpen() const;
    // The link to the database is gone (see ConnectionCore::isBroken): the connection is of no
    // more use, and only a new one reaches the database.
    bool isBroken();
    // Closes the database. Recordsets still open are closed too, their pending edits abandoned.
    void close();
    // The database file ("Data Source Name"): the report component reopens it.
    const std::string& dataSource() const;

    // One statement; the number of rows it changed.
    long execute(std::string_view sql, const std::vector<automation::Variant>& params = {});
    // Several statements in SQLite's own SQL, not translated (schema files).
    void executeScript(std::string_view sqliteSql);

    std::shared_ptr<Recordset> openRecordset(std::string_view sql, CursorKind cursor = CursorKind::ForwardOnly,
                                             LockKind lock = LockKind::ReadOnly,
                                             const std::vector<automation::Variant>& params = {});
    // The rows of a query, read one at a time (row_reader.h): for a single walk of a large result.
    std::unique_ptr<RowReader> readRows(std::string_view sql, const std::vector<automation::Variant>& params = {});
    // The first column of the first row; Null when there is no row.
    automation::Variant scalar(std::string_view sql, const std::vector<automation::Variant>& params = {});

    // Transactions nest through savepoints; the level is the number of open ones.
    //
    // The write lock. A transaction begun outside any other takes the database's write lock at
    // its start, before its first statement: SQLite's BEGIN IMMEDIATE; on a server engine one
    // lock of the transaction that every transaction of the database takes first. A second
    // transaction on the same database, from any connection or process, waits at its start
    // until the first ends, for at most LockWaitMillis (core.h), and then fails with
    // errors::Locked, having done nothing. So what a transaction reads before it writes cannot
    // be changed by another before it commits, and no transaction fails half-way because
    // another took the lock after it had begun (the engine refuses at once, without waiting, a
    // transaction that read under a deferred lock and then meets a writer). There is no
    // deferred transaction: every transaction is begun as one that will write. Readers are not
    // held up. Inside an open transaction, a transaction is a savepoint of that one, under its
    // lock. A statement run outside any transaction is a transaction of its own: SQLite takes
    // the lock for it, with the same wait; a server engine locks the rows it writes.
    //
    // A transaction given a scope (the name of what it writes: one company's documents, one
    // document) takes on a server engine the write lock of that scope: it waits for transactions
    // of the same scope and for those of no scope, while transactions of other scopes go on
    // beside it (their rows kept apart by the engine's own row locks). SQLite has one write lock
    // per file: there the scope changes nothing.
    int beginTrans(std::string_view lockScope = {});
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const;

    // A table or view of that name exists (letter case ignored).
    bool hasTable(std::string_view name) const;

    // The engine's core, for the recordsets and the DAO view.
    const std::shared_ptr<ConnectionCore>& core() const { return core_; }

private:
    explicit Connection(std::shared_ptr<ConnectionCore>);
    std::shared_ptr<ConnectionCore> core_;
};

using ConnectionRef = std::shared_ptr<Connection>;

// Begins a transaction on construction; rolls it back on destruction unless committed.
class Transaction {
public:
    // Takes the write lock as beginTrans does: raises errors::Locked when another transaction
    // holds it past the wait.
    explicit Transaction(Connection&, std::string_view lockScope = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Connection* conn_;
    bool open_ = true;
};

}  // namespace db
