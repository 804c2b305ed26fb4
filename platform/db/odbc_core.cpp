#include "platform/db/odbc_core.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>

#include "platform/automation/error.h"
#include "platform/db/dialect.h"
#include "platform/db/errors.h"
#include "platform/db/odbc_statement.h"
#include "platform/db/recordset_state.h"
#include "platform/db/server_transaction.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"

namespace db {

using automation::Variant;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}


// One statement per call, as the embedded engine takes them: a text with a second statement is
// refused, not run. True when the statement creates, changes or drops something.
bool checkOneStatement(std::string_view sql) {
    const std::vector<detail::Token> tokens = detail::tokenize(sql);
    bool ended = false;
    for (const detail::Token& t : tokens) {
        if (t.kind == detail::TokenKind::Semicolon)
            ended = true;
        else if (ended)
            automation::raise(errors::DatabaseError, "Characters found after end of SQL statement.");
    }
    return !tokens.empty() && (detail::isWord(tokens.front(), "CREATE") || detail::isWord(tokens.front(), "ALTER") ||
                               detail::isWord(tokens.front(), "DROP"));
}

// The schema the session's unqualified names are in.
std::string currentSchema(SqlTarget target) {
    return target == SqlTarget::SqlServer ? "SCHEMA_NAME()" : "current_schema()";
}

// A list of "?" marks for n parameters.
std::string marksFor(std::size_t n) {
    std::string marks;
    for (std::size_t i = 0; i < n; ++i) marks += i ? ", ?" : "?";
    return marks;
}

SqlTarget targetOf(const std::string& dbmsName) {
    const std::string name = lower(dbmsName);
    if (name.find("postgres") != std::string::npos) return SqlTarget::PostgreSQL;
    if (name.find("sql server") != std::string::npos) return SqlTarget::SqlServer;
    automation::raise(errors::ProviderNotFound, "The database engine '" + dbmsName + "' is not supported.");
}

}  // namespace

std::shared_ptr<OdbcCore> OdbcCore::connect(const std::string& connectionText, const std::string& shown,
                                            const std::string& password) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    auto release = [&] {
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        automation::raise(errors::ProviderNotFound, "The ODBC driver manager could not be started.");
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        const std::string message = odbc::diagnostics(SQL_HANDLE_ENV, env);
        release();
        automation::raise(errors::DatabaseError, message);
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    std::u16string text = odbc::toWide(connectionText);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                           static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), u'\0');
    if (!SQL_SUCCEEDED(rc)) {
        const odbc::DiagnosticCode code = odbc::firstDiagnostic(SQL_HANDLE_DBC, dbc);
        const std::string message = automation::withoutSecret(odbc::diagnostics(SQL_HANDLE_DBC, dbc), password);
        // The handle is not connected: only freed.
        release();
        automation::raiseAbout(odbc::isLoginRefused(code, message) ? errors::LoginRefused : errors::CannotOpen,
                               "Could not open the database '" + shown + "': " + message, shown);
    }
    std::u16string name(128, u'\0');
    SQLSMALLINT bytes = 0;
    SQLGetInfoW(dbc, SQL_DBMS_NAME, name.data(), static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes);
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(bytes) / sizeof(char16_t), name.size() - 1));
    SqlTarget target;
    try {
        target = targetOf(odbc::fromWide(name));
    } catch (...) {
        SQLDisconnect(dbc);
        release();
        throw;
    }
    auto core = std::make_shared<OdbcCore>(env, dbc, shown, target);
    // Another session's lock is waited for as long as the embedded engine waits for one.
    core->run(target == SqlTarget::SqlServer ? "SET LOCK_TIMEOUT " + std::to_string(LockWaitMillis)
                                             : "SET lock_timeout = " + std::to_string(LockWaitMillis));
    return core;
}

OdbcCore::OdbcCore(SQLHENV env, SQLHDBC dbc, std::string shown, SqlTarget target)
    : ConnectionCore(std::move(shown)), env_(env), dbc_(dbc), target_(target) {}

OdbcCore::~OdbcCore() {
    close();
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void OdbcCore::closeEngine() noexcept {
    // An open transaction is rolled back, not left to the driver's choice.
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
}

odbc::Statement OdbcCore::statement() { return odbc::Statement(handle(), &linkLost_); }

bool OdbcCore::isBroken() {
    if (dbc_ == SQL_NULL_HDBC) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // The driver's own view; it learns of a session the server ended only when it next uses it.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) dead = SQL_CD_FALSE;
    return linkLost_ || dead == SQL_CD_TRUE;
}

SQLHDBC OdbcCore::handle() const {
    if (dbc_ == SQL_NULL_HDBC)
        automation::raise(errors::ObjectClosed, "Operation is not allowed when the object is closed.");
    return dbc_;
}

std::string OdbcCore::translate(std::string_view accessSql) const { return translateSql(accessSql, target_); }

std::string OdbcCore::quote(std::string_view name) const {
    // PostgreSQL folds the unquoted names of the schema to lower case; names are matched without
    // regard to case, as the host's engine matches them.
    if (target_ == SqlTarget::PostgreSQL) return detail::quoteIdentifier(lower(name));
    return detail::quoteIdentifier(name);
}

void OdbcCore::forgetColumnsOnChange(const automation::AutomationError& failure) {
    // Another session may have added, renamed or dropped a column or a table since they were
    // read: they are read again at their next use.
    if (failure.number() == errors::MissingColumn || failure.number() == errors::MissingTable) columns_.clear();
}

long OdbcCore::run(std::string_view sql, const std::vector<Variant>& params) { return runTyped(sql, params, {}); }

long OdbcCore::runTyped(std::string_view sql, const std::vector<Variant>& params,
                        const std::vector<FieldType>& columns) {
    // A table created, changed or dropped is looked up again.
    if (checkOneStatement(sql)) columns_.clear();
    try {
        odbc::Statement st = statement();
        st.execute(sql, params, columns);
        // A trigger's own counts come before the statement's, and never stand for it.
        return st.readToTheEnd().rowsChanged;
    } catch (const automation::AutomationError& failure) {
        forgetColumnsOnChange(failure);
        throw;
    }
}

std::vector<FieldType> OdbcCore::parameterTypes(const std::string& table, const std::vector<std::string>& columns,
                                                std::size_t count) {
    std::vector<FieldType> types(count, FieldType::Unknown);
    const auto known = tableColumns(table);
    if (!known) return types;
    const auto typeOf = [&](const auto& match) {
        for (const ColumnInfo& c : *known)
            if (match(c)) return fieldTypeFromDeclaration(c.declaredType);
        return FieldType::Unknown;
    };
    for (std::size_t i = 0; i < count; ++i)
        types[i] = i < columns.size() ? typeOf([&](const ColumnInfo& c) { return detail::iequals(c.name, columns[i]); })
                                      : typeOf([](const ColumnInfo& c) { return c.rowidAlias; });
    return types;
}

long OdbcCore::runOnColumns(std::string_view sql, const std::vector<Variant>& params, const std::string& table,
                            const std::vector<std::string>& columns) {
    return runTyped(sql, params, parameterTypes(table, columns, params.size()));
}

void OdbcCore::restoreRow(const std::string& table, std::int64_t rowid, const std::vector<std::string>& columns,
                          const std::vector<Variant>& values) {
    if (target_ != SqlTarget::SqlServer) return ConnectionCore::restoreRow(table, rowid, columns, values);
    // SQL Server takes a value for an identity column only while the session allows it for that
    // one table; it is allowed for this insert alone.
    const std::string allow = "SET IDENTITY_INSERT " + quote(table);
    run(allow + " ON");
    try {
        ConnectionCore::restoreRow(table, rowid, columns, values);
    } catch (...) {
        try {
            run(allow + " OFF");
        } catch (...) {
            // The failed insert is the failure to tell.
        }
        throw;
    }
    run(allow + " OFF");
}

void OdbcCore::script(std::string_view sql) {
    columns_.clear();
    odbc::Statement st = statement();
    st.execute(sql);
    while (st.moreResults()) {
    }
}

// ---- transactions ----

bool OdbcCore::transactionEnded() {
    handle();
    const bool lost = transactionLost_;
    transactionLost_ = false;
    return lost;
}

void OdbcCore::endTransaction(SQLSMALLINT completion) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handle(), completion);
    if (!SQL_SUCCEEDED(rc)) {
        // A commit the engine refused ends the transaction all the same.
        transactionLost_ = true;
        try {
            odbc::raiseFailure(SQL_HANDLE_DBC, dbc_, &linkLost_);
        } catch (...) {
            SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
            throw;
        }
    }
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

// A server engine has no lock of the whole database: the write lock is one lock of the
// transaction that every transaction on the database takes first, so that they follow one
// another as SQLite's do. A scoped transaction holds that lock shared and its scope's lock
// alone: transactions of other scopes go on beside it, those of its scope and those of no scope
// wait. The locks end with the transaction. How each engine opens and ends the transaction:
// server_transaction.h.
void OdbcCore::openSavepoint(int id, bool outermost) {
    if (!outermost) {
        run((target_ == SqlTarget::SqlServer ? "SAVE TRANSACTION " : "SAVEPOINT ") + savepointName(id));
        return;
    }
    const ServerTransaction transaction = serverTransaction(target_, writeLockScope());
    if (transaction.driverEnded && !SQL_SUCCEEDED(SQLSetConnectAttr(handle(), SQL_ATTR_AUTOCOMMIT,
                                                                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        odbc::raiseFailure(SQL_HANDLE_DBC, dbc_, &linkLost_);
    try {
        for (const std::string& statement : transaction.begin) run(statement);
        for (const LockRequest& lock : transaction.locks) {
            if (!lock.answersWithCode) {
                run(lock.statement);
                continue;
            }
            checkOneStatement(lock.statement);
            const std::vector<Variant> arguments(lock.arguments.begin(), lock.arguments.end());
            judgeLockAnswer(statement().callForReturnCode(lock.statement, arguments));
        }
        // Another session may have changed a table's columns since they were read: as the
        // transaction that writes begins, with the lock held, they are checked once.
        forgetColumnsChangedElsewhere();
    } catch (...) {
        if (transaction.driverEnded) {
            SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        } else {
            try {
                run(transaction.rollback);
            } catch (...) {
                // The failure that stopped the start is the one to tell; a link that is gone
                // took the transaction with it.
            }
        }
        throw;
    }
}

void OdbcCore::endServerTransaction(bool commit) {
    const ServerTransaction transaction = serverTransaction(target_, {});
    if (transaction.driverEnded) return endTransaction(commit ? SQL_COMMIT : SQL_ROLLBACK);
    try {
        run(commit ? transaction.commit : transaction.rollback);
    } catch (...) {
        // A commit the engine refused ends the transaction all the same: what is left of it is
        // rolled back.
        transactionLost_ = true;
        if (commit) {
            try {
                run(transaction.rollback);
            } catch (...) {
                // The refused commit is the failure to tell.
            }
        }
        throw;
    }
}

void OdbcCore::releaseSavepoint(int id, bool outermost) {
    if (outermost) return endServerTransaction(true);
    // A savepoint of T-SQL ends with its transaction.
    if (target_ != SqlTarget::SqlServer) run("RELEASE SAVEPOINT " + savepointName(id));
}

void OdbcCore::rollbackSavepoint(int id, bool outermost) {
    if (outermost) return endServerTransaction(false);
    if (target_ == SqlTarget::SqlServer) {
        run("ROLLBACK TRANSACTION " + savepointName(id));
    } else {
        run("ROLLBACK TO SAVEPOINT " + savepointName(id));
        run("RELEASE SAVEPOINT " + savepointName(id));
    }
}

// ---- catalog ----

// The catalog's own names are written as SQL Server spells them (INFORMATION_SCHEMA.TABLES,
// TABLE_NAME), which a database of a case-sensitive collation requires; PostgreSQL folds them to
// its lower-case names.
std::string OdbcCore::catalogName(std::string_view name) const {
    // PostgreSQL keeps the unquoted names of the schema in lower case, and the layer quotes
    // names in lower case; SQL Server compares the name as written by its catalog's collation,
    // as it does the names of a statement.
    return target_ == SqlTarget::PostgreSQL ? lower(name) : std::string(name);
}

std::optional<std::vector<ColumnInfo>> OdbcCore::tableColumns(std::string_view table) {
    const std::string key = catalogName(table);
    if (auto cached = columns_.find(key); cached != columns_.end()) return cached->second;
    const bool sqlServer = target_ == SqlTarget::SqlServer;
    const std::string schema = currentSchema(target_);
    const std::string generated =
        sqlServer ? "COLUMNPROPERTY(OBJECT_ID(c.TABLE_SCHEMA + '.' + c.TABLE_NAME), c.COLUMN_NAME, 'IsIdentity') = 1"
                  : "c.IS_IDENTITY = 'YES'";
    std::optional<std::vector<ColumnInfo>> result;
    {
        odbc::Statement st = statement();
        st.execute("SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' AND TABLE_SCHEMA = " +
                       schema + " AND TABLE_NAME = ?",
                   {Variant(key)});
        if (!st.fetch()) {
            shapes_.erase(key);
            return columns_[key] = std::nullopt;
        }
    }
    std::vector<ColumnInfo> columns;
    ColumnsShape shape;
    {
        odbc::Statement st = statement();
        st.execute("SELECT c.COLUMN_NAME, c.DATA_TYPE, c.IS_NULLABLE, CASE WHEN c.COLUMN_DEFAULT IS NOT NULL OR " +
                       generated +
                       " THEN 1 ELSE 0 END, c.CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS c WHERE "
                       "c.TABLE_SCHEMA = " +
                       schema + " AND c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION",
                   {Variant(key)});
        while (st.fetch()) {
            ColumnInfo c;
            c.name = st.value(0, FieldType::Text).textOr("");
            c.declaredType = st.value(1, FieldType::Text).textOr("");
            c.notNull = st.value(2, FieldType::Text).textOr("") == "NO";
            c.hasDefault = st.value(3, FieldType::Long).numberOr(0) != 0;
            // Long texts have no limit (PostgreSQL's text: Null; SQL Server's (max): -1); nor
            // have binary columns, whose length the catalog also gives.
            const double limit = st.value(4, FieldType::Double).numberOr(0);
            ++shape.count;
            shape.limits += limit;
            const bool characters = lower(c.declaredType).find("char") != std::string::npos;
            c.textSize = characters && limit > 0 ? static_cast<int>(limit) : 0;
            columns.push_back(std::move(c));
        }
    }
    std::vector<std::string> keys;
    {
        odbc::Statement st = statement();
        st.execute("SELECT k.COLUMN_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS t JOIN "
                   "INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_NAME = t.CONSTRAINT_NAME AND "
                   "k.TABLE_SCHEMA = t.TABLE_SCHEMA AND k.TABLE_NAME = t.TABLE_NAME WHERE t.CONSTRAINT_TYPE = "
                   "'PRIMARY KEY' AND t.TABLE_SCHEMA = " +
                       schema + " AND t.TABLE_NAME = ?",
                   {Variant(key)});
        while (st.fetch()) keys.push_back(st.value(0, FieldType::Text).textOr(""));
    }
    if (keys.size() == 1)
        for (ColumnInfo& c : columns)
            if (detail::iequals(c.name, keys.front()) && lower(c.declaredType).find("int") != std::string::npos)
                c.rowidAlias = true;
    shapes_[key] = shape;
    return columns_[key] = std::move(columns);
}

void OdbcCore::forgetColumnsChangedElsewhere() {
    if (columns_.empty()) return;
    // Each table by the name it was read with, matched as the catalog matches names.
    std::string names;
    std::vector<Variant> tables;
    for (const auto& [table, columns] : columns_) {
        names += names.empty() ? "SELECT ? AS tbl" : " UNION ALL SELECT ?";
        tables.emplace_back(table);
    }
    std::map<std::string, ColumnsShape> now;
    {
        odbc::Statement st = statement();
        // SQL Server sums int as int: its long texts (1073741823 each) would overflow it.
        st.execute("SELECT n.tbl, count(*), sum(CAST(coalesce(c.CHARACTER_MAXIMUM_LENGTH, 0) AS bigint)) FROM (" +
                       names + ") n JOIN INFORMATION_SCHEMA.COLUMNS c ON c.TABLE_NAME = n.tbl AND c.TABLE_SCHEMA = " +
                       currentSchema(target_) + " GROUP BY n.tbl",
                   tables);
        while (st.fetch()) {
            const std::string table = st.value(0, FieldType::Text).textOr("");
            ColumnsShape& shape = now[table];
            shape.count = st.value(1, FieldType::Double).numberOr(0);
            shape.limits = st.value(2, FieldType::Double).numberOr(0);
        }
    }
    for (auto known = columns_.begin(); known != columns_.end();) {
        const auto found = now.find(known->first);
        const auto shape = shapes_.find(known->first);
        const bool same = found == now.end() ? !known->second
                                             : known->second && shape != shapes_.end() && shape->second == found->second;
        if (same) {
            ++known;
        } else {
            shapes_.erase(known->first);
            known = columns_.erase(known);
        }
    }
}

bool OdbcCore::hasTable(std::string_view name) {
    odbc::Statement st = statement();
    st.execute("SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = " + currentSchema(target_) +
                   " AND TABLE_NAME = ?",
               {Variant(catalogName(name))});
    return st.fetch();
}

std::string OdbcCore::keyColumn(const std::string& table) {
    if (const auto columns = tableColumns(table))
        for (const ColumnInfo& c : *columns)
            if (c.rowidAlias) return c.name;
    return {};
}

std::string OdbcCore::rowIdentity(const std::string& table) {
    const std::string key = keyColumn(table);
    if (key.empty())
        automation::raiseAbout(errors::NotUpdatable, "The table '" + table + "' has no key that identifies its rows.",
                               table);
    return quote(key);
}

// ---- rows ----

std::int64_t OdbcCore::insertRow(const std::string& table, const std::vector<std::string>& columns,
                                 const std::vector<Variant>& values) {
    const std::string key = rowIdentity(table);
    std::string list;
    for (const std::string& n : columns) list += (list.empty() ? "" : ", ") + quote(n);
    const std::string rows = columns.empty() ? " DEFAULT VALUES" : " VALUES (" + marksFor(columns.size()) + ")";
    std::string sql = "INSERT INTO " + quote(table) + (columns.empty() ? "" : " (" + list + ")");
    if (target_ == SqlTarget::SqlServer) {
        // The key comes back through a table of the batch: SQL Server refuses an OUTPUT clause
        // without INTO on a table with an enabled trigger. The one batch of the layer that holds
        // more than one statement.
        sql = "DECLARE @acc_key TABLE (k bigint); " + sql + " OUTPUT INSERTED." + key + " INTO @acc_key" + rows +
              "; SELECT k FROM @acc_key";
    } else {
        sql += rows + " RETURNING " + key;
    }
    odbc::Statement st = statement();
    std::optional<Variant> given;
    try {
        st.execute(sql, values, parameterTypes(table, columns, values.size()));
        // The key is the batch's last answer: on SQL Server the insert's count and whatever a
        // trigger of the table returns come before it.
        given = st.readToTheEnd().lastAnswer;
    } catch (const automation::AutomationError& failure) {
        forgetColumnsOnChange(failure);
        throw;
    }
    if (!given || given->isNull()) automation::raise(errors::DatabaseError, "The new row of " + table + " has no key.");
    return static_cast<std::int64_t>(given->toDouble());
}

void OdbcCore::readRow(const std::string& table, std::int64_t rowid, const std::vector<FieldInfo>& fields,
                       std::vector<Variant>& values) {
    odbc::Statement st = statement();
    st.execute("SELECT * FROM " + quote(table) + " WHERE " + rowIdentity(table) + " = ?",
               {Variant(rowid)});
    if (!st.fetch()) return;
    const int count = st.columnCount();
    for (int c = 0; c < count; ++c) {
        const odbc::Column column = st.column(c);
        const Variant value = st.value(c, column.type);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].updatable && detail::iequals(fields[i].column, column.name))
                values[i] = detail::toFieldType(value, fields[i].type);
    }
}

std::shared_ptr<Recordset> OdbcCore::query(std::string_view sql, bool updatable, const std::vector<Variant>& params) {
    auto state = std::make_unique<RecordsetState>();
    state->core = shared_from_this();

    std::string text(sql);
    std::vector<ColumnInfo> tableColumns;
    if (updatable) {
        const detail::SelectShape shape = detail::analyzeSelect(sql);
        if (!shape.table.empty()) {
            const std::string key = keyColumn(shape.table);
            if (!key.empty()) {
                state->table = shape.table;
                tableColumns = *this->tableColumns(shape.table);
                text.insert(shape.columnsOffset, " " + quote(key) + " AS acc_rowid_,");
            } else if (this->tableColumns(shape.table)) {
                state->unkeyedTable = shape.table;
            }
        }
    }
    const bool withRowid = !state->table.empty();
    state->updatable = withRowid;

    checkOneStatement(text);
    odbc::Statement st = statement();
    try {
        st.execute(text, params);
    } catch (const automation::AutomationError& failure) {
        forgetColumnsOnChange(failure);
        throw;
    }
    const int first = withRowid ? 1 : 0;
    const int count = st.columnCount();
    std::vector<odbc::Column> described;
    for (int i = first; i < count; ++i) described.push_back(st.column(i));
    const auto matching = [&](const odbc::Column& c) -> const ColumnInfo* {
        const std::string& origin = c.baseColumn.empty() ? c.name : c.baseColumn;
        for (const ColumnInfo& column : tableColumns)
            if (detail::iequals(column.name, origin)) return &column;
        return nullptr;
    };
    // A column the table did not have when its columns were read: another session changed the
    // table since; its columns are read again, once.
    if (withRowid && std::any_of(described.begin(), described.end(), [&](const odbc::Column& c) { return !matching(c); })) {
        columns_.erase(catalogName(state->table));
        tableColumns = this->tableColumns(state->table).value_or(std::vector<ColumnInfo>{});
    }
    for (const odbc::Column& c : described) {
        FieldInfo f;
        f.name = c.name;
        f.type = c.type;
        if (withRowid)
            if (const ColumnInfo* column = matching(c)) {
                f.table = state->table;
                f.column = column->name;
                f.updatable = true;
                f.definedSize = column->textSize;
            }
        state->fields.push_back(std::move(f));
    }
    while (st.fetch()) {
        Row row;
        if (withRowid) row.rowid = static_cast<std::int64_t>(st.value(0, FieldType::BigInt).toDouble());
        row.values.reserve(state->fields.size());
        for (int i = first; i < count; ++i)
            row.values.push_back(st.value(i, state->fields[static_cast<std::size_t>(i - first)].type));
        state->rows.push_back(std::move(row));
    }
    state->position = 0;
    return makeRecordset(std::move(state));
}

}  // namespace db
