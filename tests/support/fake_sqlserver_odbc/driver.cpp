// An ODBC driver for the tests that answers as SQL Server: the driver manager loads it by path
// from a connection text
//   Driver=<this library>;Database=<SQLite file>;Record=<file>;LockAnswer=<code>;UID=..;PWD=..
// It reports "Microsoft SQL Server" as its engine, appends every statement text it is given to
// the Record file (one a line, line breaks written as "\n"), and runs the statements on the
// SQLite file once the T-SQL spellings are undone (tsql.h). sp_getapplock answers LockAnswer (0
// when not given) inside a transaction. With FullFile=1105 (the data file), FullFile=1101 (the
// disk the data file would grow on) or FullFile=9002 (the transaction log) in the connection text,
// the server has no room there: every INSERT, UPDATE and DELETE is refused with that number, as
// the engine refuses a write it finds no room for.
//
// What a trigger gives the client, as the engine gives it (triggers.h): a trigger of the SQLite
// file fires once per INSERT, UPDATE or DELETE of its table, even one that changes no row, and
// each statement of its body, as in a body without SET NOCOUNT ON, gives a result before the
// statement's own: a SELECT its rows, a write its count of rows changed.
//
// What it refuses as the engine does, with the engine's numbers and texts:
//   - a lock owned by a transaction asked outside one (the call's answer -999), a COMMIT or
//     ROLLBACK without a transaction (3902, 3903), SAVE TRANSACTION outside one (628);
//   - a login whose password is not the one in the file "<SQLite file>.password" (18456);
//   - an UPDATE that sets the identity column (8102), and a value for the identity column in an
//     INSERT while IDENTITY_INSERT is not on for its table (544); IDENTITY_INSERT on for one
//     table at a time (8107), and only for a table with an identity (8106);
//   - a parameter bound as characters (SQL_CHAR ... SQL_WLONGVARCHAR), Null included, written by
//     INSERT ... VALUES or UPDATE ... SET to a column declared binary (VARBINARY, VARBINARY(MAX),
//     BINARY, IMAGE, BLOB): 257, "Implicit conversion from data type varchar to varbinary(max) is
//     not allowed. ..." (refusals.h);
//   - an OUTPUT clause without INTO in an INSERT or UPDATE of a table that has a trigger (334);
//   - a table's or column's name, or a catalog view's (INFORMATION_SCHEMA.COLUMNS, TABLE_NAME),
//     spelled in another case than the catalog's: it models a database of a case-sensitive
//     collation (208, 207). The catalog's rows compare names as written.
// Its tables are those of the SQLite file, whose declared types are the server's: the CFD
// server's files are VARBINARY, which it takes as varbinary(max) (SQLite takes no "(MAX)"; the
// script for a real server, tests/fixtures/schema/cfd_server_sqlserver.sql, says it); a table's
// identity is its one-column INTEGER key.
//
// What it does not model, so that a test through it proves nothing of these:
//   - any other conversion the engine refuses or makes (numbers, dates, texts among themselves;
//     binary parameters into text columns), a parameter compared in a WHERE clause, text longer
//     than its column (SQLite keeps it), numbers out of a column's range;
//   - texts compared in data (SQLite's collations: the schema's NOCASE); names of the statement
//     that name no table or column of the database (functions, keywords, aliases);
//   - batches: a text of several statements is refused (the layer promises one per call), except
//     the one a new row is inserted with: DECLARE @v TABLE (...); INSERT ... OUTPUT INSERTED.key
//     INTO @v ...; SELECT k FROM @v, which answers what the insert's triggers give, the insert's
//     count of rows, then the key;
//   - of triggers: SET NOCOUNT ON in a body; a SELECT of the rows changed (inserted and deleted;
//     NEW and OLD in SQLite), for each SELECT of a body is run again on its own once the
//     statement has run; the counts of a body of several writes, all given as the first one's;
//     triggers' own effects beyond that (the trigger runs as SQLite runs it, once a row);
//   - a unique index's rule that Null values are equal to one another (SQLite keeps them apart;
//     the tests model that rule on PostgreSQL, with NULLS NOT DISTINCT);
//   - locks between sessions beyond SQLite's own (one writer per file, a busy file answered as
//     the engine's lock time-out, 1222), isolation levels, a session the server ends.
// Unlike the engine it refuses a text of several statements (above).

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_sqlserver_odbc/refusals.h"
#include "tests/support/fake_sqlserver_odbc/triggers.h"
#include "tests/support/fake_sqlserver_odbc/tsql.h"
#include "tests/support/fake_sqlserver_odbc/wire.h"

namespace {

using fake_sqlserver::StatementKind;
using namespace fake_sqlserver::wire;

struct Diag {
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

struct Handle {
    std::vector<Diag> diags;
    SQLRETURN fail(const char* state, SQLINTEGER native, std::string message) {
        diags.push_back({state, native, "[Fake SQL Server]" + std::move(message)});
        return SQL_ERROR;
    }
};

struct Env : Handle {};

struct Dbc : Handle {
    sqlite3* db = nullptr;
    std::string record;
    int lockAnswer = 0;
    int fullFile = 0;  // the engine's number for the file that is full (1105, 1101, 9002); 0 for none
    int trancount = 0;
    std::string identityInsert;  // the table IDENTITY_INSERT is on for
};

struct Param {
    SQLSMALLINT io = SQL_PARAM_INPUT;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;  // as the engine types the parameter
    SQLPOINTER value = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes;  // text (UTF-8) or blob
};

struct Column {
    std::string name;
    std::string origin;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
};

// One result of a statement: rows under columns, or a count of rows changed (-1 for none).
struct Result {
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    SQLLEN changes = -1;
};

struct Stmt : Handle {
    Dbc* dbc = nullptr;
    std::map<SQLUSMALLINT, Param> params;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    std::vector<Result> later;  // the results after the current one, in order
    std::size_t next = 0;  // the row after the current one
    SQLLEN changes = -1;
    int readingColumn = -1;   // the column SQLGetData is reading in parts
    std::size_t readOffset = 0;
    bool readDone = false;

    void close() {
        columns.clear();
        rows.clear();
        later.clear();
        next = 0;
        changes = -1;
        readingColumn = -1;
        readOffset = 0;
    }
};

void record(const Dbc& dbc, const std::string& text) {
    if (dbc.record.empty()) return;
    std::string line;
    for (const char c : text) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
    if (std::FILE* f = std::fopen(dbc.record.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The SQLite failure as the engine's: a busy file is a lock time-out (1222), a missing column or
// table the engine's states for them.
SQLRETURN sqliteFailure(Handle& h, sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xFF;
    const std::string message = sqlite3_errmsg(db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return h.fail("HY000", 1222, "Lock request time out period exceeded.");
    if (message.find("no such column") != std::string::npos) return h.fail("42S22", 207, "Invalid column name: " + message);
    if (message.find("no such table") != std::string::npos) return h.fail("42S02", 208, "Invalid object name: " + message);
    return h.fail("42000", 102, message);
}

SQLSMALLINT sqlTypeOf(const char* declared, int storage) {
    if (declared) {
        std::string d(declared);
        for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (d.starts_with("SMALLINT")) return SQL_SMALLINT;
        if (d.starts_with("TINYINT")) return SQL_TINYINT;
        if (d.starts_with("BIGINT")) return SQL_BIGINT;
        if (d.starts_with("BIT")) return SQL_BIT;
        if (d.find("INT") != std::string::npos) return SQL_INTEGER;
        if (d.find("NTEXT") != std::string::npos || d == "TEXT") return SQL_WLONGVARCHAR;
        if (d.find("CHAR") != std::string::npos) return SQL_WVARCHAR;
        if (d.find("BINARY") != std::string::npos || d.find("BLOB") != std::string::npos) return SQL_VARBINARY;
        if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos) return SQL_TYPE_TIMESTAMP;
        if (d.find("FLOA") != std::string::npos || d.find("REAL") != std::string::npos ||
            d.find("DOUB") != std::string::npos || d.find("NUM") != std::string::npos || d.find("DEC") != std::string::npos)
            return SQL_FLOAT;
    }
    switch (storage) {
    case SQLITE_INTEGER: return SQL_INTEGER;
    case SQLITE_FLOAT: return SQL_FLOAT;
    case SQLITE_BLOB: return SQL_VARBINARY;
    default: return SQL_WVARCHAR;
    }
}

SQLRETURN bindValue(Stmt& s, sqlite3_stmt* st, int index, const Param& p) {
    if (p.indicator && *p.indicator == SQL_NULL_DATA) return sqlite3_bind_null(st, index), SQL_SUCCESS;
    const SQLLEN length = p.indicator ? *p.indicator : SQL_NTS;
    switch (p.cType) {
    case SQL_C_BIT:
    case SQL_C_UTINYINT:
    case SQL_C_STINYINT: sqlite3_bind_int(st, index, *static_cast<const signed char*>(p.value)); break;
    case SQL_C_SHORT:
    case SQL_C_SSHORT: sqlite3_bind_int(st, index, *static_cast<const SQLSMALLINT*>(p.value)); break;
    case SQL_C_LONG:
    case SQL_C_SLONG: sqlite3_bind_int(st, index, *static_cast<const SQLINTEGER*>(p.value)); break;
    case SQL_C_SBIGINT: sqlite3_bind_int64(st, index, *static_cast<const SQLBIGINT*>(p.value)); break;
    case SQL_C_DOUBLE: sqlite3_bind_double(st, index, *static_cast<const double*>(p.value)); break;
    case SQL_C_TYPE_TIMESTAMP: {
        const auto* ts = static_cast<const SQL_TIMESTAMP_STRUCT*>(p.value);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", ts->year, ts->month, ts->day, ts->hour,
                      ts->minute, ts->second);
        sqlite3_bind_text(st, index, text, -1, SQLITE_TRANSIENT);
        break;
    }
    case SQL_C_WCHAR: {
        const std::string text = fromWide(static_cast<const SQLWCHAR*>(p.value),
                                          length == SQL_NTS ? SQL_NTS : static_cast<SQLINTEGER>(length / 2));
        sqlite3_bind_text(st, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case SQL_C_CHAR:
        sqlite3_bind_text(st, index, static_cast<const char*>(p.value), length == SQL_NTS ? -1 : static_cast<int>(length),
                          SQLITE_TRANSIENT);
        break;
    case SQL_C_BINARY: sqlite3_bind_blob(st, index, p.value, static_cast<int>(length), SQLITE_TRANSIENT); break;
    default: return s.fail("HY003", 0, "Parameter type not supported by the fake driver.");
    }
    return SQL_SUCCESS;
}

std::string inputText(const Param& p) {
    if (p.indicator && *p.indicator == SQL_NULL_DATA) return {};
    if (p.cType == SQL_C_WCHAR)
        return fromWide(static_cast<const SQLWCHAR*>(p.value),
                        !p.indicator || *p.indicator == SQL_NTS ? SQL_NTS : static_cast<SQLINTEGER>(*p.indicator / 2));
    if (p.cType == SQL_C_CHAR) return static_cast<const char*>(p.value);
    return {};
}

SQLRETURN endTransaction(Dbc& d, bool commit) {
    if (d.trancount == 0) return SQL_SUCCESS;
    d.trancount = 0;
    if (sqlite3_exec(d.db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteFailure(d, d.db);
    return SQL_SUCCESS;
}

fake_sqlserver::BoundTypes boundTypes(const Stmt& s) {
    fake_sqlserver::BoundTypes types;
    for (const auto& [number, p] : s.params)
        if (p.io == SQL_PARAM_INPUT) types[number] = p.sqlType;
    return types;
}

SQLRETURN appLock(Stmt& s) {
    Dbc& d = *s.dbc;
    const auto ret = s.params.find(1);
    const auto owner = s.params.find(4);
    if (ret == s.params.end() || ret->second.io == SQL_PARAM_INPUT || s.params.size() != 4)
        return s.fail("07002", 0, "sp_getapplock expects the return code and three arguments.");
    int code = d.lockAnswer;
    // The engine's own refusal: a lock of the transaction with no transaction open.
    if (inputText(owner->second) == "Transaction" && d.trancount == 0) code = -999;
    *static_cast<SQLINTEGER*>(ret->second.value) = code;
    if (ret->second.indicator) *ret->second.indicator = sizeof(SQLINTEGER);
    return SQL_SUCCESS;
}

SQLRETURN runOnSqlite(Stmt& s, const std::string& sql) {
    sqlite3* db = s.dbc->db;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
        return sqliteFailure(s, db);
    for (const auto& [index, p] : s.params) {
        if (static_cast<int>(index) > sqlite3_bind_parameter_count(st)) break;
        if (const SQLRETURN rc = bindValue(s, st, index, p); rc != SQL_SUCCESS) {
            sqlite3_finalize(st);
            return rc;
        }
    }
    // The first step prepares the statement again when another connection changed the schema:
    // the columns are counted after it.
    int rc = sqlite3_step(st);
    const int count = sqlite3_column_count(st);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        std::vector<Cell> row(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            Cell& cell = row[static_cast<std::size_t>(c)];
            cell.type = sqlite3_column_type(st, c);
            cell.integer = sqlite3_column_int64(st, c);
            cell.real = sqlite3_column_double(st, c);
            if (cell.type == SQLITE_BLOB) {
                const auto* b = static_cast<const char*>(sqlite3_column_blob(st, c));
                cell.bytes.assign(b ? b : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            } else if (cell.type != SQLITE_NULL) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                cell.bytes.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            }
        }
        s.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const SQLRETURN failed = sqliteFailure(s, db);
        sqlite3_finalize(st);
        s.close();
        return failed;
    }
    for (int c = 0; c < count; ++c) {
        Column column;
        column.name = sqlite3_column_name(st, c);
        if (const char* origin = sqlite3_column_origin_name(st, c)) column.origin = origin;
        int storage = SQLITE_NULL;
        for (const auto& row : s.rows)
            if (row[static_cast<std::size_t>(c)].type != SQLITE_NULL) {
                storage = row[static_cast<std::size_t>(c)].type;
                break;
            }
        column.sqlType = sqlTypeOf(sqlite3_column_decltype(st, c), storage);
        s.columns.push_back(std::move(column));
    }
    s.changes = sqlite3_stmt_readonly(st) ? -1 : sqlite3_changes(db);
    sqlite3_finalize(st);
    return SQL_SUCCESS;
}

// The server found no room for a write: its data file (1105), the disk that file would grow on
// (1101) or its transaction log (9002) is full.
SQLRETURN fullFile(Stmt& s, int native) {
    if (native == 9002)
        return s.fail("HY000", 9002, "The transaction log for database 'cfd' is full due to 'LOG_BACKUP'.");
    if (native == 1101)
        return s.fail("HY000", 1101,
                      "Could not allocate a new page for database 'cfd' because of insufficient disk space in filegroup "
                      "'PRIMARY'. Create the necessary space by dropping objects in the filegroup, adding additional "
                      "files to the filegroup, or setting autogrowth on for existing files in the filegroup.");
    return s.fail("HY000", 1105,
                  "Could not allocate space for object in database 'cfd' because the 'PRIMARY' filegroup is full. "
                  "Create disk space by deleting unneeded files, dropping objects in the filegroup, adding additional "
                  "files to the filegroup, or setting autogrowth on for existing files in the filegroup.");
}

// The statement's current result, taken out of it.
Result takeCurrent(Stmt& s) {
    Result r{std::move(s.columns), std::move(s.rows), s.changes};
    s.columns.clear();
    s.rows.clear();
    s.changes = -1;
    return r;
}

// The results in the order the client reads them: the first is current, the others wait for
// SQLMoreResults.
void deliver(Stmt& s, std::vector<Result> results) {
    Result& first = results.front();
    s.columns = std::move(first.columns);
    s.rows = std::move(first.rows);
    s.changes = first.changes;
    s.later.assign(std::make_move_iterator(results.begin() + 1), std::make_move_iterator(results.end()));
}

// Runs a statement that may fire triggers, and gives its results as the engine does: whatever the
// triggers it fires give, then its own (for the batch that inserts a new row, the insert's count,
// then the key it reads back).
SQLRETURN runFiringTriggers(Stmt& s, const fake_sqlserver::Statement& statement) {
    sqlite3* db = s.dbc->db;
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    if (const SQLRETURN rc = runOnSqlite(s, statement.sqlite); !SQL_SUCCEEDED(rc)) return rc;
    std::vector<Result> own;
    if (statement.kind == StatementKind::InsertReadingKey) {
        Result key = takeCurrent(s);
        if (!key.columns.empty()) key.columns.front().name = statement.name;
        const auto inserted = static_cast<SQLLEN>(key.rows.size());
        key.changes = -1;
        own.push_back(Result{{}, {}, inserted});
        own.push_back(std::move(key));
    } else {
        own.push_back(takeCurrent(s));
    }
    const SQLLEN ownChanges = std::max<SQLLEN>(own.front().changes, 0);
    // The rows the triggers' writes changed, all told as the first write's count.
    SQLLEN byTriggers = static_cast<SQLLEN>(sqlite3_total_changes64(db) - before) - ownChanges;
    std::vector<Result> results;
    for (const fake_sqlserver::TriggerStep& step : fake_sqlserver::triggerSteps(db, statement.sqlite)) {
        if (!step.selects) {
            results.push_back(Result{{}, {}, byTriggers});
            byTriggers = 0;
            continue;
        }
        if (const SQLRETURN rc = runOnSqlite(s, step.sql); !SQL_SUCCEEDED(rc)) return rc;
        results.push_back(takeCurrent(s));
    }
    for (Result& r : own) results.push_back(std::move(r));
    deliver(s, std::move(results));
    return SQL_SUCCESS;
}

SQLRETURN execute(Stmt& s, const std::string& text) {
    s.close();
    Dbc& d = *s.dbc;
    record(d, text);
    const fake_sqlserver::Statement statement = fake_sqlserver::classify(text);
    switch (statement.kind) {
    case StatementKind::Begin:
        if (d.trancount++ == 0 && sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            d.trancount = 0;
            return sqliteFailure(s, d.db);
        }
        return SQL_SUCCESS;
    case StatementKind::Commit:
        if (d.trancount == 0)
            return s.fail("25000", 3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        if (--d.trancount > 0) return SQL_SUCCESS;
        d.trancount = 1;
        return endTransaction(d, true);
    case StatementKind::Rollback:
        if (d.trancount == 0)
            return s.fail("25000", 3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        return endTransaction(d, false);
    case StatementKind::RollbackIfOpen: return endTransaction(d, false);
    case StatementKind::Save:
        if (d.trancount == 0) return s.fail("25000", 628, "Cannot issue SAVE TRANSACTION when there is no active transaction.");
        return runOnSqlite(s, "SAVEPOINT " + statement.name);
    case StatementKind::RollbackTo: return runOnSqlite(s, "ROLLBACK TO " + statement.name);
    case StatementKind::LockTimeout: sqlite3_busy_timeout(d.db, std::atoi(statement.name.c_str())); return SQL_SUCCESS;
    case StatementKind::AppLock: return appLock(s);
    case StatementKind::IdentityInsert:
        if (statement.on && !d.identityInsert.empty() && d.identityInsert != statement.name)
            return s.fail("42000", 8107, "IDENTITY_INSERT is already ON for table 'dbo." + d.identityInsert +
                                             "'. Cannot perform SET operation for table '" + statement.name + "'.");
        if (fake_sqlserver::identityOf(d.db, statement.name).empty())
            return s.fail("42000", 8106, "Table '" + statement.name +
                                             "' does not have the identity property. Cannot perform SET operation.");
        d.identityInsert = statement.on ? statement.name : std::string();
        return SQL_SUCCESS;
    case StatementKind::Several:
        return s.fail("42000", 0, "The layer promised one statement and sent several: " + text);
    case StatementKind::InsertReadingKey:
    case StatementKind::Plain: {
        if (const auto refused = fake_sqlserver::refusal(d.db, text, boundTypes(s), d.identityInsert))
            return s.fail(refused->state.c_str(), refused->native, refused->message);
        if (statement.readsCatalog) fake_sqlserver::refreshCatalog(d.db);
        if (const std::string identity = fake_sqlserver::updatedIdentity(d.db, text); !identity.empty())
            return s.fail("42000", 8102, "Cannot update identity column '" + identity + "'.");
        if (d.fullFile != 0 && statement.writes) return fullFile(s, d.fullFile);
        return runFiringTriggers(s, statement);
    }
    }
    return SQL_ERROR;
}

template <class T>
T& as(SQLHANDLE h) {
    return *static_cast<T*>(h);
}

Handle* handleOf(SQLSMALLINT type, SQLHANDLE h) {
    if (!h) return nullptr;
    switch (type) {
    case SQL_HANDLE_ENV: return &as<Env>(h);
    case SQL_HANDLE_DBC: return &as<Dbc>(h);
    case SQL_HANDLE_STMT: return &as<Stmt>(h);
    default: return nullptr;
    }
}

SQLRETURN connect(Dbc& d, const std::string& text) {
    d.diags.clear();
    const auto a = attributes(text);
    const auto get = [&](const char* key) {
        const auto it = a.find(key);
        return it == a.end() ? std::string() : it->second;
    };
    if (std::FILE* f = std::fopen((get("DATABASE") + ".password").c_str(), "r")) {
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        std::string accepted = read ? line : "";
        while (!accepted.empty() && (accepted.back() == '\n' || accepted.back() == '\r')) accepted.pop_back();
        if (get("PWD") != accepted) return d.fail("28000", 18456, "Login failed for user '" + get("UID") + "'.");
    }
    if (sqlite3_open_v2(get("DATABASE").c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(d.db);
        d.db = nullptr;
        return d.fail("08001", 4060, "Cannot open database \"" + get("DATABASE") + "\" requested by the login.");
    }
    d.record = get("RECORD");
    d.lockAnswer = a.contains("LOCKANSWER") ? std::atoi(get("LOCKANSWER").c_str()) : 0;
    d.fullFile = a.contains("FULLFILE") ? std::atoi(get("FULLFILE").c_str()) : 0;
    fake_sqlserver::prepareDatabase(d.db);
    return SQL_SUCCESS;
}

SQLRETURN getData(Stmt& s, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER target, SQLLEN length, SQLLEN* indicator) {
    if (s.next == 0 || s.next > s.rows.size() || number < 1 || number > s.columns.size())
        return s.fail("07009", 0, "Invalid descriptor index or no row.");
    const int c = number - 1;
    const Cell& cell = s.rows[s.next - 1][static_cast<std::size_t>(c)];
    if (cell.type == SQLITE_NULL) {
        if (indicator) *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    const auto number64 = [&]() { return cell.type == SQLITE_FLOAT ? static_cast<SQLBIGINT>(cell.real) : cell.integer; };
    const auto real = [&]() { return cell.type == SQLITE_INTEGER ? static_cast<double>(cell.integer) : cell.real; };
    switch (cType) {
    case SQL_C_BIT: *static_cast<unsigned char*>(target) = number64() != 0; break;
    case SQL_C_SSHORT:
    case SQL_C_SHORT: *static_cast<SQLSMALLINT*>(target) = static_cast<SQLSMALLINT>(number64()); break;
    case SQL_C_SLONG:
    case SQL_C_LONG: *static_cast<SQLINTEGER*>(target) = static_cast<SQLINTEGER>(number64()); break;
    case SQL_C_SBIGINT: *static_cast<SQLBIGINT*>(target) = number64(); break;
    case SQL_C_DOUBLE: *static_cast<double*>(target) = real(); break;
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts{};
        int y = 0, mo = 0, da = 0, h = 0, mi = 0, se = 0;
        if (std::sscanf(cell.bytes.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &da, &h, &mi, &se) < 3)
            return s.fail("22018", 241, "Conversion failed when converting date and/or time from character string.");
        ts.year = static_cast<SQLSMALLINT>(y);
        ts.month = static_cast<SQLUSMALLINT>(mo);
        ts.day = static_cast<SQLUSMALLINT>(da);
        ts.hour = static_cast<SQLUSMALLINT>(h);
        ts.minute = static_cast<SQLUSMALLINT>(mi);
        ts.second = static_cast<SQLUSMALLINT>(se);
        *static_cast<SQL_TIMESTAMP_STRUCT*>(target) = ts;
        break;
    }
    case SQL_C_BINARY:
    case SQL_C_WCHAR:
    case SQL_C_CHAR: {
        // In parts: each call goes on where the last one ended.
        if (s.readingColumn != c) s.readingColumn = c, s.readOffset = 0, s.readDone = false;
        if (s.readDone) return SQL_NO_DATA;
        std::string all = cell.bytes;
        if (cType == SQL_C_WCHAR) {
            const std::u16string w = toWide(cell.bytes);
            all.assign(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(char16_t));
        }
        const std::size_t zero = cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
        const std::size_t left = all.size() - s.readOffset;
        if (indicator) *indicator = static_cast<SQLLEN>(left);
        const std::size_t room = static_cast<std::size_t>(length) > zero ? static_cast<std::size_t>(length) - zero : 0;
        const std::size_t n = std::min(room, left);
        std::memcpy(target, all.data() + s.readOffset, n);
        if (zero) std::memset(static_cast<char*>(target) + n, 0, zero);
        s.readOffset += n;
        if (n < left) return SQL_SUCCESS_WITH_INFO;
        s.readDone = true;
        return SQL_SUCCESS;
    }
    default: return s.fail("HY003", 0, "Column type not supported by the fake driver.");
    }
    if (indicator) *indicator = 0;
    return SQL_SUCCESS;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    switch (type) {
    case SQL_HANDLE_ENV: *output = new Env; return SQL_SUCCESS;
    case SQL_HANDLE_DBC: *output = new Dbc; return SQL_SUCCESS;
    case SQL_HANDLE_STMT: {
        auto* s = new Stmt;
        s->dbc = &as<Dbc>(input);
        *output = s;
        return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h) {
    switch (type) {
    case SQL_HANDLE_ENV: delete &as<Env>(h); return SQL_SUCCESS;
    case SQL_HANDLE_DBC: delete &as<Dbc>(h); return SQL_SUCCESS;
    case SQL_HANDLE_STMT: delete &as<Stmt>(h); return SQL_SUCCESS;
    default: return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
    if (value) *static_cast<SQLINTEGER*>(value) = SQL_OV_ODBC3;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
    if (!value) return SQL_SUCCESS;
    if (attribute == SQL_ATTR_CONNECTION_DEAD) *static_cast<SQLUINTEGER*>(value) = SQL_CD_FALSE;
    else if (attribute == SQL_ATTR_AUTOCOMMIT) *static_cast<SQLUINTEGER*>(value) = SQL_AUTOCOMMIT_ON;
    else *static_cast<SQLUINTEGER*>(value) = 0;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length,
                                     SQLINTEGER* out) {
    return SQLGetConnectAttr(h, attribute, value, length, out);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC h, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outLength, SQLSMALLINT* outWritten, SQLUSMALLINT) {
    const std::string text = fromWide(in, inLength);
    const SQLRETURN rc = connect(as<Dbc>(h), text);
    if (SQL_SUCCEEDED(rc) && out) {
        SQLLEN needed = 0;
        putWide(text, out, outLength * 2, &needed);
        if (outWritten) *outWritten = static_cast<SQLSMALLINT>(needed / 2);
    }
    return rc;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC h, SQLHWND, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                                   SQLSMALLINT outLength, SQLSMALLINT* outWritten, SQLUSMALLINT) {
    const std::string text(reinterpret_cast<const char*>(in),
                           inLength == SQL_NTS ? std::strlen(reinterpret_cast<const char*>(in)) : inLength);
    const SQLRETURN rc = connect(as<Dbc>(h), text);
    if (SQL_SUCCEEDED(rc) && out) {
        SQLLEN needed = 0;
        putNarrow(text, out, outLength, &needed);
        if (outWritten) *outWritten = static_cast<SQLSMALLINT>(needed);
    }
    return rc;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h) {
    Dbc& d = as<Dbc>(h);
    endTransaction(d, false);
    sqlite3_close(d.db);
    d.db = nullptr;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT length, SQLSMALLINT* out) {
    const auto text = [&](const std::string& t) {
        SQLLEN needed = 0;
        const SQLRETURN rc = putWide(t, value, length, &needed);
        if (out) *out = static_cast<SQLSMALLINT>(needed);
        return rc;
    };
    switch (type) {
    case SQL_DBMS_NAME: return text("Microsoft SQL Server");
    case SQL_DBMS_VER: return text("16.00.4135");
    case SQL_DRIVER_NAME: return text("libfake_sqlserver_odbc.so");
    case SQL_DRIVER_VER: return text("01.00.0000");
    case SQL_DRIVER_ODBC_VER: return text("03.52");
    case SQL_DATA_SOURCE_NAME:
    case SQL_SERVER_NAME:
    case SQL_DATABASE_NAME:
    case SQL_USER_NAME: return text("");
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR:
        if (value) *static_cast<SQLUSMALLINT*>(value) = SQL_CB_PRESERVE;
        return SQL_SUCCESS;
    case SQL_TXN_CAPABLE:
        if (value) *static_cast<SQLUSMALLINT*>(value) = SQL_TC_ALL;
        return SQL_SUCCESS;
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_MAX_DRIVER_CONNECTIONS:
        if (value) *static_cast<SQLUSMALLINT*>(value) = 0;
        return SQL_SUCCESS;
    default:
        if (value && length >= static_cast<SQLSMALLINT>(sizeof(SQLUINTEGER))) *static_cast<SQLUINTEGER*>(value) = 0;
        return SQL_SUCCESS;
    }
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion) {
    if (type != SQL_HANDLE_DBC) return SQL_SUCCESS;
    return endTransaction(as<Dbc>(h), completion == SQL_COMMIT);
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT io, SQLSMALLINT cType,
                                   SQLSMALLINT sqlType, SQLULEN, SQLSMALLINT, SQLPOINTER value, SQLLEN bufferLength,
                                   SQLLEN* indicator) {
    as<Stmt>(h).params[number] = Param{io, cType, sqlType, value, bufferLength, indicator};
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR* text, SQLINTEGER length) {
    Stmt& s = as<Stmt>(h);
    s.diags.clear();
    return execute(s, fromWide(text, length));
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR* text, SQLINTEGER length) {
    Stmt& s = as<Stmt>(h);
    s.diags.clear();
    return execute(s, std::string(reinterpret_cast<const char*>(text),
                                  length == SQL_NTS ? std::strlen(reinterpret_cast<const char*>(text)) : length));
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option) {
    Stmt& s = as<Stmt>(h);
    if (option == SQL_CLOSE) s.close();
    if (option == SQL_RESET_PARAMS) s.params.clear();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h) {
    as<Stmt>(h).close();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count) {
    *count = static_cast<SQLSMALLINT>(as<Stmt>(h).columns.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* count) {
    *count = as<Stmt>(h).changes;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT number, SQLWCHAR* name, SQLSMALLINT nameLength,
                                  SQLSMALLINT* nameWritten, SQLSMALLINT* sqlType, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable) {
    Stmt& s = as<Stmt>(h);
    if (number < 1 || number > s.columns.size()) return s.fail("07009", 0, "Invalid descriptor index.");
    const Column& c = s.columns[number - 1];
    SQLLEN needed = 0;
    putWide(c.name, name, nameLength * 2, &needed);
    if (nameWritten) *nameWritten = static_cast<SQLSMALLINT>(needed / 2);
    if (sqlType) *sqlType = c.sqlType;
    if (size) *size = 0;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NULLABLE_UNKNOWN;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT h, SQLUSMALLINT number, SQLUSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT length, SQLSMALLINT* written, SQLLEN* numeric) {
    Stmt& s = as<Stmt>(h);
    if (number < 1 || number > s.columns.size()) return s.fail("07009", 0, "Invalid descriptor index.");
    const Column& c = s.columns[number - 1];
    SQLLEN needed = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (field) {
    case SQL_DESC_BASE_COLUMN_NAME: rc = putWide(c.origin, value, length, &needed); break;
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL: rc = putWide(c.name, value, length, &needed); break;
    case SQL_DESC_TYPE:
    case SQL_DESC_CONCISE_TYPE:
        if (numeric) *numeric = c.sqlType;
        return SQL_SUCCESS;
    default:
        if (numeric) *numeric = 0;
        return SQL_SUCCESS;
    }
    if (written) *written = static_cast<SQLSMALLINT>(needed);
    return rc;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) {
    Stmt& s = as<Stmt>(h);
    s.readingColumn = -1;
    if (s.next >= s.rows.size()) {
        s.next = s.rows.size() + 1;
        return SQL_NO_DATA;
    }
    ++s.next;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h) {
    Stmt& s = as<Stmt>(h);
    if (s.later.empty()) {
        s.close();
        return SQL_NO_DATA;
    }
    Result next = std::move(s.later.front());
    s.later.erase(s.later.begin());
    s.columns = std::move(next.columns);
    s.rows = std::move(next.rows);
    s.next = 0;
    s.changes = next.changes;
    s.readingColumn = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER target, SQLLEN length,
                             SQLLEN* indicator) {
    Stmt& s = as<Stmt>(h);
    s.diags.clear();
    return getData(s, number, cType, target, length, indicator);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLWCHAR* state,
                                 SQLINTEGER* native, SQLWCHAR* message, SQLSMALLINT length, SQLSMALLINT* written) {
    Handle* handle = handleOf(type, h);
    if (!handle || record < 1 || static_cast<std::size_t>(record) > handle->diags.size()) return SQL_NO_DATA;
    const Diag& d = handle->diags[static_cast<std::size_t>(record - 1)];
    if (state) putWide(d.state, state, 12, nullptr);
    if (native) *native = d.native;
    SQLLEN needed = 0;
    const SQLRETURN rc = putWide(d.message, message, length * 2, &needed);
    if (written) *written = static_cast<SQLSMALLINT>(needed / 2);
    return rc;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                                SQLCHAR* message, SQLSMALLINT length, SQLSMALLINT* written) {
    Handle* handle = handleOf(type, h);
    if (!handle || record < 1 || static_cast<std::size_t>(record) > handle->diags.size()) return SQL_NO_DATA;
    const Diag& d = handle->diags[static_cast<std::size_t>(record - 1)];
    if (state) putNarrow(d.state, state, 6, nullptr);
    if (native) *native = d.native;
    SQLLEN needed = 0;
    const SQLRETURN rc = putNarrow(d.message, message, length, &needed);
    if (written) *written = static_cast<SQLSMALLINT>(needed);
    return rc;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field,
                                   SQLPOINTER value, SQLSMALLINT, SQLSMALLINT*) {
    Handle* handle = handleOf(type, h);
    if (!handle) return SQL_INVALID_HANDLE;
    if (record == 0 && field == SQL_DIAG_NUMBER) {
        *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(handle->diags.size());
        return SQL_SUCCESS;
    }
    if (record == 0 && field == SQL_DIAG_RETURNCODE) {
        *static_cast<SQLRETURN*>(value) = handle->diags.empty() ? SQL_SUCCESS : SQL_ERROR;
        return SQL_SUCCESS;
    }
    return SQL_NO_DATA;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER value, SQLSMALLINT length, SQLSMALLINT* written) {
    return SQLGetDiagFieldW(type, h, record, field, value, length, written);
}

}  // extern "C"
