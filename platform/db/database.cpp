/*
 * Exposes a database file or an already open Connection to automation callers as a Database
 * object. open checks the connect text, opens the file and, when read-only, switches the
 * connection to query-only before returning a view that owns it. over wraps a shared connection
 * without owning it. openRecordset and readRows pass query text through unchanged and turn a bare
 * table or saved-query name into a SELECT of all its rows. The class info maps OpenRecordset,
 * Execute, Close and Name onto these members.
 */
#include "platform/db/database.h"

#include <sqlite3.h>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/names.h"
#include "platform/db/sql_tokens.h"

namespace db {

using automation::Args;
using automation::ClassBuilder;
using automation::Variant;
using automation::VarType;

namespace {

// The connect text of an Access file: empty, or "MS Access" and its clauses (";PWD=...").
// The refusal names nothing of the text: any part of it may be a password.
void checkConnect(std::string_view connect) {
    const auto first = connect.find_first_not_of(' ');
    // An empty or all-blank text, or one whose first non-blank character starts a clause such as
    // ";PWD=x", is accepted.
    if (first == std::string_view::npos || connect[first] == ';') return;
    // Only the first nine characters are compared, case-insensitively, so "MS Access;PWD=x" passes
    // and "MS Excel 8.0" is refused.
    if (detail::iequals(connect.substr(first, 9), "MS Access")) return;
    automation::raise(errors::ProviderNotFound, "Could not find installable ISAM.");
}

// A table or saved query given by name, rather than a query text.
bool isQueryText(std::string_view text) {
    const std::vector<detail::Token> tokens = detail::tokenize(text);
    // A blank text yields no tokens and is treated as a name.
    if (tokens.empty()) return false;
    const detail::Token& t = tokens.front();
    // "(SELECT ...)" or a text opening with one of these four words is query text; anything else,
    // such as "Orders", is a name.
    return t.kind == detail::TokenKind::LParen || detail::isWord(t, "SELECT") || detail::isWord(t, "TRANSFORM") ||
           detail::isWord(t, "PARAMETERS") || detail::isWord(t, "WITH");
}

// The query text, or all the rows of the table or saved query named.
std::string queryOf(std::string_view sqlOrName) {
    if (isQueryText(sqlOrName)) return std::string(sqlOrName);
    std::string name(sqlOrName);
    const auto b = name.find_first_not_of(' '), e = name.find_last_not_of(' ');
    // Trims outer blanks and then one pair of enclosing brackets, so "  [Order Details] " becomes
    // "Order Details" before quoteName quotes it.
    name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    return "SELECT * FROM " + quoteName(name);
}

}  // namespace

Database::Database(std::shared_ptr<Connection> conn, bool readOnly, bool owns)
    : conn_(std::move(conn)), readOnly_(readOnly), ownsConnection_(owns) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const std::string& path, bool, bool readOnly, std::string_view connect) {
    checkConnect(connect);
    std::shared_ptr<Connection> conn = Connection::openFile(path);
    // Set before the view is returned, so the engine refuses writes made through it.
    if (readOnly) conn->execute("PRAGMA query_only = 1");
    // The constructor is private, so the view is built with new; it owns the connection it opened,
    // so close closes it.
    return std::shared_ptr<Database>(new Database(std::move(conn), readOnly, true));
}

std::shared_ptr<Database> Database::over(std::shared_ptr<Connection> conn) {
    // Neither read-only nor owning: Close leaves the shared connection open for its other holders.
    return std::shared_ptr<Database>(new Database(std::move(conn), false, false));
}

const automation::ClassInfo& Database::classInfo() const {
    // Built once, on the first call, and shared by every Database.
    static const automation::ClassInfo info =
        ClassBuilder<Database>("Database")
            .method("OpenRecordset", {{"Name", VarType::String}, {"Type", VarType::Variant, true}}, VarType::Object,
                    [](Database& d, Args& a) {
                        RecordsetKind kind = RecordsetKind::Dynaset;
                        // A missing or empty Type keeps Dynaset, as do 2 and any unlisted number
                        // such as 16.
                        if (a.has(1) && !a.at(1).isEmpty()) {
                            // dbOpenTable 1, dbOpenDynaset 2, dbOpenSnapshot 4, dbOpenForwardOnly 8
                            switch (a.longValue(1)) {
                            case 1: kind = RecordsetKind::Table; break;
                            case 4: kind = RecordsetKind::Snapshot; break;
                            case 8: kind = RecordsetKind::ForwardOnly; break;
                            default: break;
                            }
                        }
                        return Variant(d.openRecordset(a.text(0), kind));
                    })
            .method("Execute", {{"Query", VarType::String}}, VarType::Empty,
                    [](Database& d, Args& a) { d.execute(a.text(0)); return Variant(); })
            .method("Close", {}, VarType::Empty, [](Database& d, Args&) { d.close(); return Variant(); })
            .property("Name", VarType::String, [](Database& d) { return Variant(d.name()); }, {})
            .build();
    return info;
}

const std::string& Database::name() const { return conn_->dataSource(); }

std::shared_ptr<Recordset> Database::openRecordset(std::string_view sqlOrName, RecordsetKind kind,
                                                   const std::vector<Variant>& params) {
    // Only a writable database's Table or Dynaset gets optimistic locking; every kind still uses a
    // keyset cursor.
    const bool updatable = !readOnly_ && (kind == RecordsetKind::Table || kind == RecordsetKind::Dynaset);
    return conn_->openRecordset(queryOf(sqlOrName), CursorKind::Keyset,
                                updatable ? LockKind::Optimistic : LockKind::ReadOnly, params);
}

std::unique_ptr<RowReader> Database::readRows(std::string_view sqlOrName, const std::vector<Variant>& params) {
    return conn_->readRows(queryOf(sqlOrName), params);
}

long Database::execute(std::string_view sql, const std::vector<Variant>& params) { return conn_->execute(sql, params); }

void Database::close() {
    // A view made by over never closes the connection it was given.
    if (ownsConnection_) conn_->close();
}

bool Database::isOpen() const { return conn_->isOpen(); }

}  // namespace db
