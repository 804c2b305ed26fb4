#pragma once
// What the tests' SQL Server driver makes of a statement text: one of the engine's own
// transaction statements, the write lock's procedure call, or a statement to run on the SQLite
// database behind the driver once the few spellings of T-SQL the layer uses are undone.

#include <sqlite3.h>

#include <string>

namespace fake_sqlserver {

enum class StatementKind {
    Begin,             // BEGIN TRANSACTION
    Commit,            // COMMIT TRANSACTION
    Rollback,          // ROLLBACK TRANSACTION
    RollbackIfOpen,    // IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION
    Save,              // SAVE TRANSACTION name
    RollbackTo,        // ROLLBACK TRANSACTION name
    LockTimeout,       // SET LOCK_TIMEOUT n
    AppLock,           // {? = call sp_getapplock(?, ?, ?)}
    IdentityInsert,    // SET IDENTITY_INSERT table ON|OFF
    // DECLARE @v TABLE (...); INSERT ... OUTPUT INSERTED.key INTO @v ...; SELECT k FROM @v: the
    // one batch of several statements the layer sends, a new row that reads its key back
    InsertReadingKey,
    Several,           // any other text of more than one statement: refused, the layer promised one
    Plain,             // anything else, run on SQLite as `sqlite`
};

struct Statement {
    StatementKind kind = StatementKind::Plain;
    std::string name;     // the savepoint's name; the time-out in milliseconds; the table of
                          // IDENTITY_INSERT; the column the key is read back as
    bool on = false;      // IDENTITY_INSERT ON
    std::string sqlite;   // the text SQLite runs
    bool readsCatalog = false;  // names information_schema
    bool writes = false;        // an INSERT, UPDATE or DELETE (the new row's batch included)
};

Statement classify(const std::string& text);

// The one-column integer key of a table, its identity: its name in lower case, or empty.
std::string identityOf(sqlite3* db, const std::string& table);

// The identity column an UPDATE sets, which the engine refuses whatever the value; empty when
// it sets none.
std::string updatedIdentity(sqlite3* db, const std::string& text);

// The functions of T-SQL the layer's statements call (GETDATE, LEN, CONCAT, SCHEMA_NAME,
// OBJECT_ID, COLUMNPROPERTY), and the information_schema views, as an attached database.
void prepareDatabase(sqlite3* db);
// Fills the information_schema tables from the tables of the database as they are now.
void refreshCatalog(sqlite3* db);

}  // namespace fake_sqlserver
