#include "platform/db/connection.h"

#include <sqlite3.h>

#include <filesystem>
#include <iostream>

#include "platform/automation/error.h"
#include "platform/db/read_watch_vfs.h"
#include "platform/db/sqlite_core.h"
#include "platform/db/dialect.h"
#include "platform/db/errors.h"
#include "platform/db/odbc_core.h"
#include "platform/db/odbc_text.h"
#include "platform/db/sql_functions.h"
#include "platform/db/sql_tokens.h"

namespace db {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using automation::VarType;

namespace {

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::shared_ptr<ConnectionCore> openCore(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, detail::readWatchingVfs());
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        // A file there that the disk or the share failed to read is told as that file.
        automation::raiseAbout((rc & 0xFF) == SQLITE_IOERR ? errors::FileFailed : errors::CannotOpen,
                               "Could not open the database '" + path + "': " + message, path);
    }
    sqlite3_extended_result_codes(db, 1);
    // A quoted name that matches no column must fail as the host's engine fails, not turn into
    // a text literal that quietly matches nothing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    std::string source = path;
    if (path != ":memory:") source = std::filesystem::absolute(path).lexically_normal().string();
    auto core = std::make_shared<SqliteCore>(db, source);
    registerSqlFunctions(db);
    // Fails here, not at the first query, for a file that is not a database. A file another
    // connection keeps locked (a desk whose commit is under way, a copy or backup tool) is a
    // database all the same: the check neither waits for it nor fails, so that the first
    // statement of whoever uses the connection meets the lock, with the one wait, and tells it.
    try {
        core->run("SELECT count(*) FROM sqlite_master");
    } catch (const automation::AutomationError& failure) {
        if (failure.number() != errors::Locked) throw;
    }
    // A second connection to the same file (the report component's, another user's) waits for a
    // writer.
    sqlite3_busy_timeout(db, LockWaitMillis);
    return core;
}

}  // namespace

// ---- ConnectionDescription ----

ConnectionDescription ConnectionDescription::parse(std::string_view text) {
    ConnectionDescription d;
    if (text.find('=') == std::string_view::npos) return file(trim(text));
    if (isOdbcText(text)) {
        d.provider = "ODBC";
        d.dataSource = std::string(text);
        return d;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) break;
        std::string key = trim(text.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string value;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const char q = text[j];
            const std::size_t close = text.find(q, j + 1);
            value = std::string(text.substr(j + 1, close == std::string_view::npos ? std::string_view::npos : close - j - 1));
            j = close == std::string_view::npos ? text.size() : close + 1;
            const std::size_t semi = text.find(';', j);
            i = semi == std::string_view::npos ? text.size() : semi + 1;
        } else {
            const std::size_t semi = text.find(';', j);
            value = trim(text.substr(j, semi == std::string_view::npos ? std::string_view::npos : semi - j));
            i = semi == std::string_view::npos ? text.size() : semi + 1;
        }
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == "provider") d.provider = value;
        else if (key == "data source" || key == "datasource" || key == "server" || key == "dbq" || key == "filename")
            d.dataSource = value;
        else if (key == "initial catalog" || key == "database") d.initialCatalog = value;
        else if (key == "user id" || key == "uid" || key == "user") d.userId = value;
        else if (key == "password" || key == "pwd" || key == "jet oledb:database password") d.password = value;
    }
    return d;
}

ConnectionDescription ConnectionDescription::file(std::string path) {
    ConnectionDescription d;
    d.provider = "SQLite";
    d.dataSource = std::move(path);
    return d;
}

bool ConnectionDescription::isOdbc() const {
    return detail::iequals(provider, "ODBC") || detail::iequals(provider.substr(0, 7), "MSDASQL") ||
           isOdbcText(dataSource);
}

std::string ConnectionDescription::shown() const { return isOdbc() ? odbcText(*this).shown : dataSource; }

bool ConnectionDescription::isSQLite() const {
    if (isOdbc()) return false;
    std::string p = provider;
    for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The Access engines' providers name the host file, which is a SQLite file here.
    return p.empty() || p.rfind("sqlite", 0) == 0 || p.find("jet.oledb") != std::string::npos ||
           p.find("ace.oledb") != std::string::npos;
}

// ---- Connection ----

Connection::Connection(std::shared_ptr<ConnectionCore> core) : core_(std::move(core)) {}

Connection::~Connection() = default;

std::shared_ptr<Connection> Connection::open(const ConnectionDescription& d) {
    if (d.isOdbc()) {
        const OdbcText text = odbcText(d);
        return std::shared_ptr<Connection>(new Connection(OdbcCore::connect(text.full, text.shown, text.password)));
    }
    // The provider's text is not echoed: a quote left open in the connection text carries the
    // password into it.
    if (!d.isSQLite())
        automation::raise(errors::ProviderNotFound, "Provider cannot be found. It may not be properly installed.");
    if (d.dataSource.empty()) automation::raise(errors::DatabaseError, "The connection names no data source.");
    int flags = SQLITE_OPEN_READWRITE;
    if (d.dataSource == ":memory:") flags |= SQLITE_OPEN_CREATE;
    return std::shared_ptr<Connection>(new Connection(openCore(d.dataSource, flags)));
}

std::shared_ptr<Connection> Connection::openFile(const std::string& path) {
    return open(ConnectionDescription::file(path));
}

std::shared_ptr<Connection> Connection::create(const std::string& path) {
    if (path != ":memory:" && std::filesystem::exists(path))
        automation::raise(errors::DatabaseError, "The database '" + path + "' already exists.");
    return std::shared_ptr<Connection>(new Connection(openCore(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)));
}

const automation::ClassInfo& Connection::classInfo() const {
    static const automation::ClassInfo info =
        ClassBuilder<Connection>("Connection")
            .method("Execute", {{"CommandText", VarType::String}}, VarType::Variant,
                    [](Connection& c, Args& a) -> Variant {
                        const std::string sql = c.core()->translate(a.text(0));
                        if (detail::analyzeSelect(sql).isSelect) return Variant(c.core()->query(sql, false, {}));
                        c.core()->run(sql);
                        return Variant();
                    })
            .method("OpenRecordset", {{"Source", VarType::String}}, VarType::Object,
                    [](Connection& c, Args& a) {
                        return Variant(c.openRecordset(a.text(0), CursorKind::Keyset, LockKind::Optimistic));
                    })
            .method("BeginTrans", {}, VarType::Long,
                    [](Connection& c, Args&) { return Variant(static_cast<std::int32_t>(c.beginTrans())); })
            .method("CommitTrans", {}, VarType::Empty, [](Connection& c, Args&) { c.commitTrans(); return Variant(); })
            .method("RollbackTrans", {}, VarType::Empty, [](Connection& c, Args&) { c.rollbackTrans(); return Variant(); })
            .method("Close", {}, VarType::Empty, [](Connection& c, Args&) { c.close(); return Variant(); })
            .property("DataSource", VarType::String, [](Connection& c) { return Variant(c.dataSource()); }, {})
            .property("State", VarType::Long,
                      [](Connection& c) { return Variant(std::int32_t{c.isOpen() ? 1 : 0}); }, {})
            .build();
    return info;
}

bool Connection::isOpen() const { return core_->isOpen(); }

bool Connection::isBroken() { return core_->isBroken(); }

void Connection::close() { core_->close(); }

const std::string& Connection::dataSource() const { return core_->dataSource(); }

long Connection::execute(std::string_view sql, const std::vector<Variant>& params) {
    return core_->run(core_->translate(sql), params);
}

void Connection::executeScript(std::string_view sqliteSql) { core_->script(sqliteSql); }

std::shared_ptr<Recordset> Connection::openRecordset(std::string_view sql, CursorKind, LockKind lock,
                                                     const std::vector<Variant>& params) {
    return core_->query(core_->translate(sql), lock != LockKind::ReadOnly, params);
}

std::unique_ptr<RowReader> Connection::readRows(std::string_view sql, const std::vector<Variant>& params) {
    return core_->read(core_->translate(sql), params);
}

Variant Connection::scalar(std::string_view sql, const std::vector<Variant>& params) {
    auto rs = openRecordset(sql, CursorKind::ForwardOnly, LockKind::ReadOnly, params);
    if (rs->eof() || rs->fieldCount() == 0) return Variant::null();
    return rs->value(std::size_t{0});
}

int Connection::beginTrans(std::string_view lockScope) {
    core_->beginFrame(true, lockScope);
    return core_->userLevel();
}

void Connection::commitTrans() { core_->commitUserFrame(); }
void Connection::rollbackTrans() { core_->rollbackUserFrame(); }
int Connection::transactionLevel() const { return core_->isOpen() ? core_->userLevel() : 0; }

bool Connection::hasTable(std::string_view name) const { return core_->hasTable(name); }

// ---- Transaction ----

Transaction::Transaction(Connection& c, std::string_view lockScope) : conn_(&c) { conn_->beginTrans(lockScope); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (conn_->isOpen()) conn_->rollbackTrans();
    } catch (const automation::AutomationError& e) {
        std::clog << "db: rolling back an abandoned transaction failed: " << e.description() << '\n';
    }
}

void Transaction::commit() {
    conn_->commitTrans();
    open_ = false;
}

void Transaction::rollback() {
    conn_->rollbackTrans();
    open_ = false;
}

}  // namespace db
