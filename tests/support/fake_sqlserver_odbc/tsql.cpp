#include "tests/support/fake_sqlserver_odbc/tsql.h"

#include <cctype>
#include <ctime>
#include <string_view>
#include <vector>

namespace fake_sqlserver {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Blanks folded to one space, none at either end, a closing ";" dropped.
std::string folded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    return out;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@'; }

// The end of a quoted text or name that starts at `at` ('...' with '' inside, "..." with ""
// inside, or [...]).
std::size_t closing(const std::string& s, std::size_t at) {
    if (s[at] == '[') {
        const std::size_t end = s.find(']', at + 1);
        return end == std::string::npos ? s.size() : end + 1;
    }
    const char quote = s[at];
    std::size_t i = at + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

std::size_t skipBlanks(const std::string& s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::string wordAt(const std::string& s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && isWordChar(s[j])) ++j;
    return s.substr(i, j - i);
}

// The T-SQL spellings the layer writes, undone for SQLite: N'text', {ts 'date'}, ISNULL(),
// SELECT TOP n, INSERT ... OUTPUT INSERTED.key, text joined with "+". Returns false for a text
// that holds a second statement.
bool toSqlite(const std::string& in, std::string& out) {
    std::string limit, returning;
    int depth = 0;
    bool afterSelect = false;
    std::size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '\'' || c == '"' || c == '[') {
            const std::size_t end = closing(in, i);
            out += in.substr(i, end - i);
            i = end;
            afterSelect = false;
            continue;
        }
        if (c == ';') {
            if (skipBlanks(in, i + 1) < in.size()) return false;
            break;
        }
        if (c == '{') {
            // {ts '...'}, {d '...'}: the literal alone.
            const std::size_t quote = in.find('\'', i);
            const std::size_t end = quote == std::string::npos ? std::string::npos : closing(in, quote);
            const std::size_t brace = end == std::string::npos ? std::string::npos : in.find('}', end);
            if (brace == std::string::npos) {
                out += c;
                ++i;
                continue;
            }
            out += in.substr(quote, end - quote);
            i = brace + 1;
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '+') {
            // Text joined: "a + '.' + b".
            std::size_t before = out.size();
            while (before > 0 && out[before - 1] == ' ') --before;
            const std::size_t next = skipBlanks(in, i + 1);
            if ((before > 0 && out[before - 1] == '\'') || (next < in.size() && in[next] == '\'')) {
                out += "||";
                ++i;
                continue;
            }
        }
        if (isWordChar(c) && (i == 0 || !isWordChar(in[i - 1]))) {
            const std::string word = wordAt(in, i);
            const std::string w = upper(word);
            if (w == "N" && i + 1 < in.size() && in[i + 1] == '\'') {
                ++i;
                continue;
            }
            const std::size_t after = skipBlanks(in, i + word.size());
            if (w == "ISNULL" && after < in.size() && in[after] == '(') {
                out += "ifnull";
                i += word.size();
                continue;
            }
            if (w == "TOP" && afterSelect && depth == 0) {
                const std::string n = wordAt(in, after);
                limit = n;
                i = after + n.size();
                afterSelect = false;
                continue;
            }
            if (w == "OUTPUT" && upper(in.substr(after, 9)) == "INSERTED.") {
                std::size_t j = after + 9;
                const std::size_t start = j;
                j = in[j] == '[' || in[j] == '"' ? closing(in, j) : j + wordAt(in, j).size();
                returning = in.substr(start, j - start);
                // OUTPUT ... INTO @table: the rows come back as the batch's last SELECT reads them.
                const std::size_t into = skipBlanks(in, j);
                if (upper(wordAt(in, into)) == "INTO") {
                    const std::size_t target = skipBlanks(in, into + 4);
                    if (target < in.size() && in[target] == '@') j = target + wordAt(in, target).size();
                }
                i = j;
                continue;
            }
            afterSelect = w == "SELECT" || (afterSelect && (w == "DISTINCT" || w == "ALL"));
            out += word;
            i += word.size();
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) afterSelect = false;
        out += c;
        ++i;
    }
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    if (!returning.empty()) out += " RETURNING " + returning;
    if (!limit.empty()) out += " LIMIT " + limit;
    return true;
}

// ---- functions ----

std::string textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? reinterpret_cast<const char*>(t) : "";
}

void getDate(sqlite3_context* context, int, sqlite3_value**) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

// LEN leaves out trailing blanks.
void len(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    std::string t = textOf(argv[0]);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    sqlite3_int64 chars = 0;
    for (const char c : t)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    sqlite3_result_int64(context, chars);
}

// Null joins as the empty text.
void concat(sqlite3_context* context, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) out += textOf(argv[i]);
    sqlite3_result_text(context, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void schemaName(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_text(context, "dbo", -1, SQLITE_STATIC);
}

void objectId(sqlite3_context* context, int, sqlite3_value** argv) { sqlite3_result_value(context, argv[0]); }

}  // namespace

std::string identityOf(sqlite3* db, const std::string& table) {
    sqlite3_stmt* st = nullptr;
    int keys = 0;
    std::string identity;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM main.pragma_table_info(?)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_int(st, 2) == 0) continue;
            ++keys;
            if (upper(textOf(sqlite3_column_value(st, 1))) == "INTEGER") identity = lower(textOf(sqlite3_column_value(st, 0)));
        }
    }
    sqlite3_finalize(st);
    return keys == 1 ? identity : std::string();
}

namespace {

void columnProperty(sqlite3_context* context, int, sqlite3_value** argv) {
    std::string table = textOf(argv[0]);
    if (const std::size_t dot = table.find('.'); dot != std::string::npos) table.erase(0, dot + 1);
    if (lower(textOf(argv[2])) != "isidentity") return sqlite3_result_null(context);
    const std::string identity = identityOf(sqlite3_context_db_handle(context), table);
    sqlite3_result_int(context, !identity.empty() && identity == lower(textOf(argv[1])) ? 1 : 0);
}

// A name as written, without its quotes or brackets.
std::string unquoted(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '[')) name = name.substr(1, name.size() - 2);
    return name;
}

void exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// DECLARE @v TABLE (...); INSERT ... OUTPUT INSERTED.key INTO @v ...; SELECT k FROM @v, blanks
// folded: the INSERT for SQLite (returning the key) and the column the SELECT reads.
bool insertReadingKey(const std::string& f, Statement& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= f.size(); ++i) {
        if (i < f.size() && (f[i] == '\'' || f[i] == '"' || f[i] == '[')) {
            i = closing(f, i) - 1;
            continue;
        }
        if (i == f.size() || f[i] == ';') {
            std::string part = f.substr(start, i - start);
            while (!part.empty() && part.front() == ' ') part.erase(0, 1);
            while (!part.empty() && part.back() == ' ') part.pop_back();
            parts.push_back(part);
            start = i + 1;
        }
    }
    if (parts.size() != 3) return false;
    const std::string declare = upper(parts[0]), insert = upper(parts[1]), select = upper(parts[2]);
    if (!declare.starts_with("DECLARE @") || declare.find(" TABLE (") == std::string::npos) return false;
    const std::string table = declare.substr(8, declare.find(' ', 8) - 8);
    if (!insert.starts_with("INSERT ") || insert.find(" INTO " + table) == std::string::npos) return false;
    if (!select.starts_with("SELECT ") || !select.ends_with(" FROM " + table)) return false;
    s.name = parts[2].substr(7, parts[2].size() - 7 - 6 - table.size());
    s.sqlite.clear();
    return toSqlite(parts[1], s.sqlite);
}

}  // namespace

Statement classify(const std::string& text) {
    Statement s;
    const std::string f = folded(text);
    const std::string u = upper(f);
    if (u == "BEGIN TRANSACTION" || u == "BEGIN TRAN") {
        s.kind = StatementKind::Begin;
    } else if (u == "COMMIT TRANSACTION" || u == "COMMIT TRAN" || u == "COMMIT") {
        s.kind = StatementKind::Commit;
    } else if (u == "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION") {
        s.kind = StatementKind::RollbackIfOpen;
    } else if (u == "ROLLBACK TRANSACTION" || u == "ROLLBACK") {
        s.kind = StatementKind::Rollback;
    } else if (u.starts_with("ROLLBACK TRANSACTION ")) {
        s.kind = StatementKind::RollbackTo;
        s.name = f.substr(21);
    } else if (u.starts_with("SAVE TRANSACTION ")) {
        s.kind = StatementKind::Save;
        s.name = f.substr(17);
    } else if (u.starts_with("SET LOCK_TIMEOUT ")) {
        s.kind = StatementKind::LockTimeout;
        s.name = f.substr(17);
    } else if (u.starts_with("{? = CALL SP_GETAPPLOCK(")) {
        s.kind = StatementKind::AppLock;
    } else if (u.starts_with("SET IDENTITY_INSERT ") && (u.ends_with(" ON") || u.ends_with(" OFF"))) {
        s.kind = StatementKind::IdentityInsert;
        s.on = u.ends_with(" ON");
        s.name = unquoted(f.substr(20, f.size() - 20 - (s.on ? 3 : 4)));
    } else if (!toSqlite(text, s.sqlite)) {
        s.kind = insertReadingKey(f, s) ? StatementKind::InsertReadingKey : StatementKind::Several;
        s.writes = s.kind == StatementKind::InsertReadingKey;
    } else {
        s.readsCatalog = lower(text).find("information_schema.") != std::string::npos;
        s.writes = u.starts_with("INSERT ") || u.starts_with("UPDATE ") || u.starts_with("DELETE ");
    }
    return s;
}

std::string updatedIdentity(sqlite3* db, const std::string& text) {
    const std::string f = folded(text);
    const std::string u = upper(f);
    if (!u.starts_with("UPDATE ")) return {};
    const std::size_t set = u.find(" SET ");
    if (set == std::string::npos) return {};
    const std::string identity = identityOf(db, unquoted(f.substr(7, set - 7)));
    if (identity.empty()) return {};
    // Each assignment's column, up to the WHERE outside quotes.
    std::size_t start = set + 5;
    for (std::size_t i = start; i <= f.size(); ++i) {
        if (i < f.size() && (f[i] == '\'' || f[i] == '"' || f[i] == '[')) {
            i = closing(f, i) - 1;
            continue;
        }
        const bool where = u.compare(i, 7, " WHERE ") == 0;
        if (i == f.size() || f[i] == ',' || where) {
            const std::string assignment = f.substr(start, i - start);
            const std::size_t equals = assignment.find('=');
            if (equals != std::string::npos && lower(unquoted(assignment.substr(0, equals))) == identity) return identity;
            if (where) break;
            start = i + 1;
        }
    }
    return {};
}

void prepareDatabase(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, getDate, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, flags, nullptr, len, nullptr, nullptr);
    sqlite3_create_function(db, "concat", -1, flags, nullptr, concat, nullptr, nullptr);
    sqlite3_create_function(db, "schema_name", 0, flags, nullptr, schemaName, nullptr, nullptr);
    sqlite3_create_function(db, "object_id", 1, flags, nullptr, objectId, nullptr, nullptr);
    sqlite3_create_function(db, "columnproperty", 3, SQLITE_UTF8, nullptr, columnProperty, nullptr, nullptr);
    exec(db, "ATTACH DATABASE ':memory:' AS information_schema");
    exec(db, "CREATE TABLE information_schema.tables (table_catalog, table_schema, table_name, table_type)");
    exec(db, "CREATE TABLE information_schema.columns (table_schema, table_name, column_name, ordinal_position, "
             "column_default, is_nullable, data_type, character_maximum_length)");
    exec(db, "CREATE TABLE information_schema.table_constraints (constraint_name, table_schema, table_name, "
             "constraint_type)");
    exec(db, "CREATE TABLE information_schema.key_column_usage (constraint_name, table_schema, table_name, "
             "column_name, ordinal_position)");
}

void refreshCatalog(sqlite3* db) {
    exec(db, "DELETE FROM information_schema.tables; DELETE FROM information_schema.columns; "
             "DELETE FROM information_schema.table_constraints; DELETE FROM information_schema.key_column_usage;");
    exec(db, "INSERT INTO information_schema.tables SELECT 'cfd', 'dbo', name, 'BASE TABLE' FROM main.sqlite_schema "
             "WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT table_name FROM information_schema.tables", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.push_back(textOf(sqlite3_column_value(st, 0)));
    sqlite3_finalize(st);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO information_schema.columns VALUES ('dbo', ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    sqlite3_stmt* key = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO information_schema.key_column_usage VALUES ('PK_' || ?1, 'dbo', ?1, ?2, ?3)", -1,
                       &key, nullptr);
    for (const std::string& table : tables) {
        sqlite3_prepare_v2(db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM main.pragma_table_info(?)", -1,
                           &st, nullptr);
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        bool hasKey = false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string column = textOf(sqlite3_column_value(st, 1));
            std::string type = lower(textOf(sqlite3_column_value(st, 2)));
            sqlite3_int64 length = 0;
            if (const std::size_t open = type.find('('); open != std::string::npos) {
                length = std::atoll(type.c_str() + open + 1);
                type.erase(open);
            } else if (type == "varbinary" || type == "nvarchar") {
                length = -1;  // (max)
            } else if (type == "ntext") {
                length = 1073741823;
            }
            if (type == "integer") type = "int";
            sqlite3_reset(insert);
            sqlite3_bind_text(insert, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, column.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, sqlite3_column_int64(st, 0) + 1);
            sqlite3_bind_value(insert, 4, sqlite3_column_value(st, 4));
            sqlite3_bind_text(insert, 5, sqlite3_column_int(st, 3) ? "NO" : "YES", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, type.c_str(), -1, SQLITE_TRANSIENT);
            if (length != 0)
                sqlite3_bind_int64(insert, 7, length);
            else
                sqlite3_bind_null(insert, 7);
            sqlite3_step(insert);
            if (const int pk = sqlite3_column_int(st, 5); pk > 0) {
                hasKey = true;
                sqlite3_reset(key);
                sqlite3_bind_text(key, 1, table.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(key, 2, column.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(key, 3, pk);
                sqlite3_step(key);
            }
        }
        sqlite3_finalize(st);
        if (hasKey)
            exec(db, "INSERT INTO information_schema.table_constraints VALUES ('PK_" + table + "', 'dbo', '" + table +
                         "', 'PRIMARY KEY')");
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(key);
}

}  // namespace fake_sqlserver
