#include "tests/support/fake_sqlserver_odbc/refusals.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "tests/support/fake_sqlserver_odbc/tsql.h"

namespace fake_sqlserver {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- tokens ----

enum class Kind { Word, Name, Text, Mark, Punct };

struct Token {
    Kind kind;
    std::string text;  // a quoted name without its quotes
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#'; }

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::string text;
            std::size_t j = i + 1;
            for (; j < s.size(); ++j) {
                if (s[j] == close) {
                    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                        text += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s[j];
            }
            out.push_back({c == '\'' ? Kind::Text : Kind::Name, text});
            i = j + 1;
        } else if (c == 'N' && i + 1 < s.size() && s[i + 1] == '\'' && (i == 0 || !isWordChar(s[i - 1]))) {
            ++i;  // N'text'
        } else if (isWordChar(c)) {
            std::size_t j = i;
            while (j < s.size() && isWordChar(s[j])) ++j;
            out.push_back({Kind::Word, s.substr(i, j - i)});
            i = j;
        } else {
            out.push_back({c == '?' ? Kind::Mark : Kind::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) { return t.kind == Kind::Word && upper(t.text) == word; }
bool isPunct(const Token& t, char c) { return t.kind == Kind::Punct && t.text[0] == c; }
bool isName(const Token& t) { return (t.kind == Kind::Word && t.text[0] != '@') || t.kind == Kind::Name; }

// ---- the database's tables ----

struct Column {
    std::string name;
    std::string declared;  // upper case
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::string identity;  // lower case; empty when none
    bool trigger = false;
};

std::string textOf(sqlite3_stmt* st, int column) {
    const unsigned char* t = sqlite3_column_text(st, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

std::vector<Table> tablesOf(sqlite3* db) {
    std::vector<Table> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, EXISTS (SELECT 1 FROM main.sqlite_schema g WHERE g.type = 'trigger' AND "
                       "g.tbl_name = t.name COLLATE NOCASE) FROM main.sqlite_schema t WHERE type = 'table' AND name "
                       "NOT LIKE 'sqlite%'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.push_back({textOf(st, 0), {}, {}, sqlite3_column_int(st, 1) != 0});
    sqlite3_finalize(st);
    for (Table& t : tables) {
        sqlite3_prepare_v2(db, "SELECT name, type FROM main.pragma_table_info(?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) t.columns.push_back({textOf(st, 0), upper(textOf(st, 1))});
        sqlite3_finalize(st);
        t.identity = identityOf(db, t.name);
    }
    return tables;
}

// The catalog views' names as the engine spells them.
const char* const CatalogNames[] = {"INFORMATION_SCHEMA", "TABLES", "COLUMNS", "TABLE_CONSTRAINTS", "KEY_COLUMN_USAGE",
                                    "TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "COLUMN_NAME",
                                    "ORDINAL_POSITION", "COLUMN_DEFAULT", "IS_NULLABLE", "DATA_TYPE",
                                    "CHARACTER_MAXIMUM_LENGTH", "CONSTRAINT_NAME", "CONSTRAINT_TYPE"};

// A name of the text spelled otherwise than the catalog spells it. Aliases (after AS) are the
// statement's own.
std::optional<Refusal> misspelledName(const std::vector<Token>& tokens, const std::vector<Table>& tables) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!isName(t) || (i > 0 && isWord(tokens[i - 1], "AS"))) continue;
        const std::string folded = lower(t.text);
        bool exact = false, table = false, column = false;
        for (const Table& k : tables) {
            if (lower(k.name) == folded) table = true, exact = exact || k.name == t.text;
            for (const Column& c : k.columns)
                if (lower(c.name) == folded) column = true, exact = exact || c.name == t.text;
        }
        for (const char* name : CatalogNames)
            if (lower(name) == folded) table = true, exact = exact || t.text == name;
        if (exact || (!table && !column)) continue;
        if (table) return Refusal{"42S02", 208, "Invalid object name '" + t.text + "'."};
        return Refusal{"42S22", 207, "Invalid column name '" + t.text + "'."};
    }
    return std::nullopt;
}

const Table* tableNamed(const std::vector<Table>& tables, const std::string& name) {
    for (const Table& t : tables)
        if (lower(t.name) == lower(name)) return &t;
    return nullptr;
}

const Column* columnNamed(const Table& table, const std::string& name) {
    for (const Column& c : table.columns)
        if (lower(c.name) == lower(name)) return &c;
    return nullptr;
}

// The engine's name of a parameter's type, when it is one of characters.
std::optional<std::string> characterType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_CHAR: return "char";
    case SQL_VARCHAR: return "varchar";
    case SQL_LONGVARCHAR: return "text";
    case SQL_WCHAR: return "nchar";
    case SQL_WVARCHAR: return "nvarchar";
    case SQL_WLONGVARCHAR: return "ntext";
    default: return std::nullopt;
    }
}

// The engine's name of a binary column's type; none for a column of another type.
std::optional<std::string> binaryType(const Column& c) {
    const std::string& d = c.declared;
    if (d.starts_with("IMAGE")) return "image";
    if (d.find("BINARY") == std::string::npos && d.find("BLOB") == std::string::npos) return std::nullopt;
    const std::size_t open = d.find('(');
    const std::string base = d.starts_with("BINARY") ? "binary" : "varbinary";
    if (open == std::string::npos || d.find("MAX", open) != std::string::npos) return base + "(max)";
    return base + lower(d.substr(open));
}

// A parameter written to the column whose bound type the engine does not convert to it.
std::optional<Refusal> unconverted(const Column& c, int parameter, const BoundTypes& bound) {
    const auto type = bound.find(parameter);
    if (type == bound.end()) return std::nullopt;
    const auto from = characterType(type->second);
    const auto to = binaryType(c);
    if (!from || !to) return std::nullopt;
    return Refusal{"42000", 257,
                   "Implicit conversion from data type " + *from + " to " + *to +
                       " is not allowed. Use the CONVERT function to run this query."};
}

// The parameter number of the mark at `at`: the marks before it in the batch, plus one.
int parameterAt(const std::vector<Token>& tokens, std::size_t at) {
    return static_cast<int>(std::count_if(tokens.begin(), tokens.begin() + static_cast<long>(at),
                                          [](const Token& t) { return t.kind == Kind::Mark; })) +
           1;
}

// The end of the parenthesised list that opens at `open`.
std::size_t closingParen(const std::vector<Token>& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (isPunct(tokens[i], '(')) ++depth;
        if (isPunct(tokens[i], ')') && --depth == 0) return i;
    }
    return tokens.size();
}

// The items of a list between `from` and `to`, split at its top-level commas: [start, end) each.
std::vector<std::pair<std::size_t, std::size_t>> items(const std::vector<Token>& tokens, std::size_t from,
                                                       std::size_t to) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t i = from; i < to; ++i) {
        if (isPunct(tokens[i], '(')) ++depth;
        if (isPunct(tokens[i], ')')) --depth;
        if (depth == 0 && isPunct(tokens[i], ',')) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (start < to) out.emplace_back(start, to);
    return out;
}

bool isOneMark(const std::vector<Token>& tokens, std::pair<std::size_t, std::size_t> item) {
    return item.second == item.first + 1 && tokens[item.first].kind == Kind::Mark;
}

// An OUTPUT clause from `at`: whether it has INTO, and where it ends.
std::optional<Refusal> outputWithoutInto(const std::vector<Token>& tokens, std::size_t at, const Table& table) {
    for (std::size_t i = at; i < tokens.size(); ++i) {
        if (!isWord(tokens[i], "OUTPUT")) continue;
        for (std::size_t j = i + 1; j < tokens.size(); ++j) {
            if (isWord(tokens[j], "INTO")) return std::nullopt;
            if (isWord(tokens[j], "VALUES") || isWord(tokens[j], "DEFAULT") || isWord(tokens[j], "WHERE") ||
                isWord(tokens[j], "SELECT") || isPunct(tokens[j], ';'))
                break;
        }
        if (!table.trigger) return std::nullopt;
        return Refusal{"42000", 334,
                       "The target table 'dbo." + table.name +
                           "' of the DML statement cannot have any enabled triggers if the statement contains an "
                           "OUTPUT clause without INTO clause."};
    }
    return std::nullopt;
}

// INSERT [INTO] table [(columns)] [OUTPUT ...] VALUES (...) | DEFAULT VALUES, from `at`.
std::optional<Refusal> insertRefusal(const std::vector<Token>& tokens, std::size_t at, const std::vector<Table>& tables,
                                     const BoundTypes& bound, const std::string& identityInsert) {
    std::size_t i = at + 1;
    if (i < tokens.size() && isWord(tokens[i], "INTO")) ++i;
    if (i >= tokens.size() || !isName(tokens[i])) return std::nullopt;
    const Table* table = tableNamed(tables, tokens[i].text);
    if (!table) return std::nullopt;
    ++i;
    std::vector<std::string> columns;
    if (i < tokens.size() && isPunct(tokens[i], '(')) {
        const std::size_t close = closingParen(tokens, i);
        for (const auto& item : items(tokens, i + 1, close)) columns.push_back(tokens[item.first].text);
        i = close + 1;
    }
    if (auto r = outputWithoutInto(tokens, i, *table)) return r;
    for (const std::string& c : columns)
        if (!table->identity.empty() && lower(c) == table->identity && lower(identityInsert) != lower(table->name))
            return Refusal{"23000", 544,
                           "Cannot insert explicit value for identity column in table '" + table->name +
                               "' when IDENTITY_INSERT is set to OFF."};
    while (i < tokens.size() && !isWord(tokens[i], "VALUES") && !isPunct(tokens[i], ';')) ++i;
    if (i + 1 >= tokens.size() || !isWord(tokens[i], "VALUES") || !isPunct(tokens[i + 1], '(')) return std::nullopt;
    const auto values = items(tokens, i + 2, closingParen(tokens, i + 1));
    for (std::size_t k = 0; k < values.size() && k < columns.size(); ++k) {
        const Column* column = columnNamed(*table, columns[k]);
        if (column && isOneMark(tokens, values[k]))
            if (auto r = unconverted(*column, parameterAt(tokens, values[k].first), bound)) return r;
    }
    return std::nullopt;
}

// UPDATE table SET column = value, ... [OUTPUT ...] [WHERE ...], from `at`.
std::optional<Refusal> updateRefusal(const std::vector<Token>& tokens, std::size_t at, const std::vector<Table>& tables,
                                     const BoundTypes& bound) {
    if (at + 2 >= tokens.size() || !isName(tokens[at + 1]) || !isWord(tokens[at + 2], "SET")) return std::nullopt;
    const Table* table = tableNamed(tables, tokens[at + 1].text);
    if (!table) return std::nullopt;
    std::size_t end = at + 3;
    while (end < tokens.size() && !isWord(tokens[end], "WHERE") && !isWord(tokens[end], "OUTPUT") &&
           !isWord(tokens[end], "FROM") && !isPunct(tokens[end], ';'))
        ++end;
    if (auto r = outputWithoutInto(tokens, end, *table)) return r;
    for (const auto& [first, last] : items(tokens, at + 3, end)) {
        if (last < first + 3 || !isPunct(tokens[first + 1], '=')) continue;
        const Column* column = columnNamed(*table, tokens[first].text);
        if (column && isOneMark(tokens, {first + 2, last}))
            if (auto r = unconverted(*column, parameterAt(tokens, first + 2), bound)) return r;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> refusal(sqlite3* db, const std::string& text, const BoundTypes& bound,
                               const std::string& identityInsert) {
    const std::vector<Token> tokens = tokenize(text);
    const std::vector<Table> tables = tablesOf(db);
    if (auto r = misspelledName(tokens, tables)) return r;
    // Each statement of the batch from its first word.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && !isPunct(tokens[i - 1], ';')) continue;
        if (isWord(tokens[i], "INSERT"))
            if (auto r = insertRefusal(tokens, i, tables, bound, identityInsert)) return r;
        if (isWord(tokens[i], "UPDATE"))
            if (auto r = updateRefusal(tokens, i, tables, bound)) return r;
    }
    return std::nullopt;
}

}  // namespace fake_sqlserver
