#include "platform/db/sql_tokens.h"

#include <algorithm>
#include <cctype>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/runtime/utf8.h"

namespace db::detail {

namespace {

bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The end of a literal opened at `start` by `quote`, where a doubled quote stands for one.
std::size_t closingQuote(std::string_view sql, std::size_t start, char quote) {
    std::size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return std::string_view::npos;
}

std::string undouble(std::string_view text, char quote) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote) ++i;
    }
    return out;
}

}  // namespace

// Names are compared with the ASCII letters folded, as the engines fold them; the bytes of other
// characters (UTF-8) compare as they are. Done inline, without the C library's locale, since
// every field of a wide row is looked up by name.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string queryExcerpt(std::string_view sql, std::size_t at) {
    constexpr std::size_t Before = 30, After = 30;
    if (sql.size() <= Before + After) return std::string(sql);
    at = std::min(at, sql.size());
    std::size_t from = at > Before ? at - Before : 0;
    std::size_t to = std::min(sql.size(), from + Before + After);
    from = to - std::min(to, Before + After);
    while (from > 0 && runtime::utf8::isContinuation(sql[from])) ++from;  // not inside a character
    while (to < sql.size() && runtime::utf8::isContinuation(sql[to])) ++to;
    return (from > 0 ? "..." : "") + std::string(sql.substr(from, to - from)) + (to < sql.size() ? "..." : "");
}

void refuseQuery(std::string_view what, std::string_view sql, std::size_t at) {
    automation::raise(errors::DatabaseError,
                      std::string(what) + " en la expresión de consulta '" + queryExcerpt(sql, at) + "'.");
}

bool isWord(const Token& t, std::string_view word) { return t.kind == TokenKind::Word && iequals(t.text, word); }

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::string space;
    std::size_t i = 0;
    auto push = [&](TokenKind kind, std::string text, std::size_t at) {
        tokens.push_back(Token{kind, std::move(text), std::move(space), at});
        space.clear();
    };
    while (i < sql.size()) {
        const char c = sql[i];
        const unsigned char uc = static_cast<unsigned char>(c);
        if (std::isspace(uc)) {
            space += c;
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            space.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) refuseQuery("Comentario sin cerrar", sql, i);
            space.append(sql.substr(i, end + 2 - i));
            i = end + 2;
        } else if (c == '\'') {
            const std::size_t end = closingQuote(sql, i, '\'');
            if (end == std::string_view::npos) refuseQuery("Error de sintaxis en la cadena", sql, i);
            push(TokenKind::String, std::string(sql.substr(i, end + 1 - i)), i);
            i = end + 1;
        } else if (c == '"') {
            const std::size_t end = closingQuote(sql, i, '"');
            if (end == std::string_view::npos) refuseQuery("Error de sintaxis en la cadena", sql, i);
            push(TokenKind::Quoted, undouble(sql.substr(i + 1, end - i - 1), '"'), i);
            i = end + 1;
        } else if (c == '[') {
            const std::size_t end = sql.find(']', i + 1);
            if (end == std::string_view::npos) refuseQuery("Falta ] en el nombre", sql, i);
            push(TokenKind::Bracketed, std::string(sql.substr(i + 1, end - i - 1)), i);
            i = end + 1;
        } else if (c == '#') {
            const std::size_t end = sql.find('#', i + 1);
            if (end == std::string_view::npos) refuseQuery("Error de sintaxis en la fecha", sql, i);
            push(TokenKind::DateLiteral, std::string(sql.substr(i + 1, end - i - 1)), i);
            i = end + 1;
        } else if (std::isdigit(uc) || (c == '.' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            std::size_t j = i;
            while (j < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
            if (j < sql.size() && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < sql.size() && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < sql.size() && std::isdigit(static_cast<unsigned char>(sql[k]))) {
                    j = k;
                    while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
                }
            }
            push(TokenKind::Number, std::string(sql.substr(i, j - i)), i);
            i = j;
        } else if (isWordByte(uc)) {
            std::size_t j = i;
            while (j < sql.size() && isWordByte(static_cast<unsigned char>(sql[j]))) ++j;
            push(TokenKind::Word, std::string(sql.substr(i, j - i)), i);
            i = j;
        } else if (c == '?') {
            push(TokenKind::Param, "?", i++);
        } else if (c == '(') {
            push(TokenKind::LParen, "(", i++);
        } else if (c == ')') {
            push(TokenKind::RParen, ")", i++);
        } else if (c == ',') {
            push(TokenKind::Comma, ",", i++);
        } else if (c == ';') {
            push(TokenKind::Semicolon, ";", i++);
        } else {
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "==", "||"};
            std::string op(1, c);
            if (i + 1 < sql.size())
                for (const char* t : twoChar)
                    if (sql[i] == t[0] && sql[i + 1] == t[1]) op = t;
            const bool known = std::string_view("&/*+-=<>!.\\^%~|").find(c) != std::string_view::npos;
            push(known ? TokenKind::Operator : TokenKind::Other, op, i);
            i += op.size();
        }
    }
    if (!space.empty()) tokens.push_back(Token{TokenKind::Other, "", std::move(space), sql.size()});
    return tokens;
}

SelectShape analyzeSelect(std::string_view sqliteSql) {
    SelectShape shape;
    std::vector<Token> tokens = tokenize(sqliteSql);
    while (!tokens.empty() && tokens.back().kind == TokenKind::Other && tokens.back().text.empty()) tokens.pop_back();
    while (!tokens.empty() && tokens.back().kind == TokenKind::Semicolon) tokens.pop_back();
    if (tokens.empty() || !isWord(tokens[0], "SELECT")) return shape;
    shape.isSelect = true;
    shape.columnsOffset = tokens[0].offset + tokens[0].text.size();
    if (tokens.size() > 1 && (isWord(tokens[1], "DISTINCT") || isWord(tokens[1], "ALL"))) return shape;

    // The FROM of the outer statement, and where its clause ends.
    int depth = 0;
    std::size_t from = 0, clauseEnd = tokens.size();
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::LParen) ++depth;
        else if (t.kind == TokenKind::RParen) --depth;
        else if (depth != 0) continue;
        else if (from == 0 && isWord(t, "FROM")) from = i;
        else if (from != 0 && clauseEnd == tokens.size() &&
                 (isWord(t, "WHERE") || isWord(t, "ORDER") || isWord(t, "LIMIT") || isWord(t, "GROUP")))
            clauseEnd = i;
        if (depth == 0 && (isWord(t, "GROUP") || isWord(t, "HAVING") || isWord(t, "UNION") || isWord(t, "EXCEPT") ||
                           isWord(t, "INTERSECT") || isWord(t, "WINDOW")))
            return shape;
    }
    if (from == 0 || clauseEnd <= from + 1) return shape;
    // "t", "t alias" or "t AS alias".
    const std::size_t n = clauseEnd - from - 1;
    const Token& name = tokens[from + 1];
    const bool nameToken = (name.kind == TokenKind::Word || name.kind == TokenKind::Quoted ||
                                      name.kind == TokenKind::Bracketed);
    const bool aliasOk = n == 1 || (n == 2 && tokens[from + 2].kind == TokenKind::Word) ||
                         (n == 3 && isWord(tokens[from + 2], "AS"));
    if (nameToken && aliasOk) shape.table = name.text;
    return shape;
}

}  // namespace db::detail
