#include "tests/support/fake_sqlserver_odbc/triggers.h"

#include <cctype>
#include <sstream>

namespace fake_sqlserver {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    std::size_t from = 0, to = s.size();
    while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
    return s.substr(from, to - from);
}

// The words of a text, split at blanks.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A table's name as a statement writes it: "name", [name], `name` or name.
std::string unquoted(const std::string& name) {
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '[' || name.front() == '`'))
        return name.substr(1, name.size() - 2);
    return name;
}

// The event and the table of a statement that writes: INSERT [OR ...] INTO t, UPDATE [OR ...] t,
// DELETE FROM t. Empty when it writes none.
std::pair<std::string, std::string> writeOf(const std::string& statement) {
    const std::vector<std::string> w = words(statement);
    if (w.empty()) return {};
    const std::string event = upper(w[0]);
    if (event != "INSERT" && event != "UPDATE" && event != "DELETE") return {};
    std::size_t i = 1;
    if (i + 1 < w.size() && upper(w[i]) == "OR") i += 2;
    if (i < w.size() && (upper(w[i]) == "INTO" || upper(w[i]) == "FROM")) ++i;
    if (i >= w.size()) return {};
    std::string table = w[i];
    if (const std::size_t paren = table.find('('); paren != std::string::npos && paren > 0) table.erase(paren);
    return {event, unquoted(table)};
}

// Whether the trigger made by `sql` fires on `event`: the word between its name and ON.
bool firesOn(const std::string& sql, const std::string& event) {
    const std::vector<std::string> w = words(upper(sql));
    std::size_t i = 0;
    while (i < w.size() && w[i] != "TRIGGER") ++i;
    if (i + 3 < w.size() && w[i + 1] == "IF" && w[i + 2] == "NOT" && w[i + 3] == "EXISTS") i += 3;
    for (i += 2; i < w.size() && w[i] != "ON"; ++i)
        if (w[i] == event) return true;
    return false;
}

// The statements of the body between BEGIN and the last END, split at the semicolons outside
// quotes.
std::vector<std::string> bodyOf(const std::string& sql) {
    const std::string u = upper(sql);
    const std::size_t begin = u.find("BEGIN");
    const std::size_t end = u.rfind("END");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    const std::string body = sql.substr(begin + 5, end - begin - 5);
    std::vector<std::string> out;
    std::string current;
    char quote = 0;
    for (const char c : body) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            if (!trimmed(current).empty()) out.push_back(trimmed(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!trimmed(current).empty()) out.push_back(trimmed(current));
    return out;
}

}  // namespace

std::vector<TriggerStep> triggerSteps(sqlite3* db, const std::string& statement) {
    const auto [event, table] = writeOf(statement);
    if (event.empty()) return {};
    std::vector<std::string> triggers;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT sql FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ? COLLATE "
                           "NOCASE ORDER BY rowid",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char* sql = sqlite3_column_text(st, 0)) triggers.emplace_back(reinterpret_cast<const char*>(sql));
    }
    sqlite3_finalize(st);
    std::vector<TriggerStep> steps;
    for (const std::string& trigger : triggers) {
        if (!firesOn(trigger, event)) continue;
        for (const std::string& body : bodyOf(trigger)) steps.push_back({upper(words(body).front()) == "SELECT", body});
    }
    return steps;
}

}  // namespace fake_sqlserver
