#pragma once
// The tokenizer behind the dialect translation and the shape check of updatable selects.
// Internal to the layer.

#include <string>
#include <string_view>
#include <vector>

namespace db::detail {

enum class TokenKind {
    Word,       // identifier or keyword
    Bracketed,  // [name]            (text without the brackets)
    Quoted,     // "name or text"    (text without the quotes, "" undone)
    String,     // 'text'            (text as written, quotes included)
    Number,
    DateLiteral,  // #...#           (text without the #)
    Param,      // ?
    LParen,
    RParen,
    Comma,
    Semicolon,
    Operator,   // & / * + - = <> < > <= >= != == || ! . \ ^ % ~ |
    Other,
};

struct Token {
    TokenKind kind;
    std::string text;
    std::string space;        // the blanks and comments before the token
    std::size_t offset = 0;   // where the token begins in the source
};

// Raises automation::AutomationError (db::errors::DatabaseError) for an unclosed literal or name.
std::vector<Token> tokenize(std::string_view sql);

bool iequals(std::string_view a, std::string_view b);

// A short piece of the query around `at`, for a refusal's message: the whole text when it is
// short, else a few dozen characters with "..." where it was cut. A message never carries a
// query of many kilobytes.
std::string queryExcerpt(std::string_view sql, std::size_t at);
// Refuses the query: raises automation::AutomationError (db::errors::DatabaseError) saying what is
// wrong and quoting the excerpt around `at`.
[[noreturn]] void refuseQuery(std::string_view what, std::string_view sql, std::size_t at);
bool isWord(const Token& t, std::string_view word);

// An identifier in SQLite's double quotes.
std::string quoteIdentifier(std::string_view name);

// What the layer needs to know of a SELECT statement (in SQLite SQL) to make it updatable: the
// one table it reads (no join, no grouping, no DISTINCT, no compound), and the offset just after
// the SELECT keyword, where the row identity is added to the column list.
struct SelectShape {
    bool isSelect = false;
    std::string table;  // empty when not a plain select over one table
    std::size_t columnsOffset = 0;
};
SelectShape analyzeSelect(std::string_view sqliteSql);

}  // namespace db::detail
