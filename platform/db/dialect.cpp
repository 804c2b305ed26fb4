#include "platform/db/dialect.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>

#include "platform/automation/error.h"
#include "platform/db/errors.h"
#include "platform/db/sql_functions.h"
#include "platform/db/sql_tokens.h"
#include "platform/runtime/date.h"

namespace db {

using detail::isWord;
using detail::Token;
using detail::TokenKind;

namespace {

// A token, or a parenthesised group of them.
struct Node {
    Token token;                // the token; "(" for a group
    std::vector<Node> children;  // a group's contents
    Token close;                // a group's ")"
    bool group = false;
};

// Deeper than any query a person writes; the limit keeps the nesting, the translation and the
// tree's destruction (all one call per level) well inside the stack.
constexpr int maxNesting = 200;

// The tokens from i on, up to the ")" that closes this level, as nodes; tokens are moved in.
std::vector<Node> nest(std::vector<Token>& tokens, std::size_t& i, int depth, std::string_view sql) {
    const bool inner = depth > 0;
    if (depth > maxNesting)
        detail::refuseQuery("Paréntesis anidados a más de " + std::to_string(maxNesting) + " niveles", sql,
               tokens[i - 1].offset);
    std::vector<Node> nodes;
    while (i < tokens.size()) {
        Token& t = tokens[i];
        if (t.kind == TokenKind::RParen) {
            if (!inner) detail::refuseQuery("Sobra un paréntesis de cierre", sql, t.offset);
            return nodes;
        }
        Node n;
        const std::size_t opened = t.offset;
        n.token = std::move(t);
        ++i;
        if (n.token.kind == TokenKind::LParen) {
            n.group = true;
            n.children = nest(tokens, i, depth + 1, sql);
            if (i >= tokens.size()) detail::refuseQuery("Falta un paréntesis de cierre", sql, opened);
            n.close = std::move(tokens[i++]);
        }
        nodes.push_back(std::move(n));
    }
    return nodes;
}

bool isOp(const Node& n, std::string_view op) {
    return !n.group && n.token.kind == TokenKind::Operator && n.token.text == op;
}

// Tokens that bind more loosely than "&" and so end its operands.
bool endsConcatOperand(const Node& n) {
    if (n.group) return false;
    const Token& t = n.token;
    switch (t.kind) {
    case TokenKind::Comma:
    case TokenKind::Semicolon:
        return true;
    case TokenKind::Operator:
        return t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
               t.text == ">=" || t.text == "!=" || t.text == "==";
    case TokenKind::Word: {
        static const std::set<std::string> words = {
            "AND",   "OR",     "NOT",   "XOR",    "EQV",     "IMP",    "LIKE",  "IS",     "IN",    "BETWEEN",
            "SELECT", "FROM",  "WHERE", "AS",     "ORDER",   "GROUP",  "BY",    "HAVING", "ON",    "JOIN",
            "INNER", "LEFT",   "RIGHT", "OUTER",  "UNION",   "ALL",    "DISTINCT", "SET", "VALUES", "INTO",
            "ASC",   "DESC",   "LIMIT", "CASE",   "WHEN",    "THEN",   "ELSE",  "END",    "ESCAPE", "UPDATE",
            "DELETE", "INSERT", "GLOB", "REGEXP", "MATCH",   "COLLATE"};
        std::string upper(t.text);
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        return words.count(upper) != 0;
    }
    default:
        return false;
    }
}

// The Access functions that a server engine has under a name of its own; the others pass as
// they are written (where the engine has the same function) or fail there.
std::optional<std::string> serverFunctionName(std::string_view name, SqlTarget target) {
    struct Entry {
        const char* access;
        const char* postgresql;
        const char* sqlServer;
    };
    static constexpr Entry entries[] = {
        {"Nz", "COALESCE", "ISNULL"}, {"UCase", "UPPER", "UPPER"},   {"LCase", "LOWER", "LOWER"},
        {"Len", "LENGTH", "LEN"},     {"Mid", "SUBSTR", "SUBSTRING"}, {"Now", "now", "GETDATE"},
    };
    for (const Entry& e : entries)
        if (detail::iequals(name, e.access)) return target == SqlTarget::SqlServer ? e.sqlServer : e.postgresql;
    return std::nullopt;
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Writes the translation into one text as it walks the tree, so that time and memory grow with
// the query's length whatever its depth: no level's text is built apart and copied into its
// parent's.
class Translator {
public:
    Translator(std::string_view sql, SqlTarget target) : sql_(sql), target_(target) { out_.reserve(sql.size() + 64); }

    std::string translate(std::vector<Node>& nodes) {
        level(nodes);
        return std::move(out_);
    }

private:
    void level(std::vector<Node>& nodes) {
        const std::size_t start = out_.size();
        // T-SQL has TOP of its own.
        std::string limit = target_ == SqlTarget::SqlServer ? std::string() : takeTop(nodes);
        dropDeleteStar(nodes);
        markFunctions(nodes);

        std::size_t i = 0;
        while (i < nodes.size()) {
            if (endsConcatOperand(nodes[i])) {
                node(nodes, i);
                ++i;
                continue;
            }
            std::size_t end = i;
            bool joins = false;
            while (end < nodes.size() && !endsConcatOperand(nodes[end])) {
                if (isOp(nodes[end], "&")) joins = true;
                ++end;
            }
            if (joins)
                concat(nodes, i, end);
            else
                span(nodes, i, end);
            i = end;
        }
        if (!limit.empty()) {
            // Before a closing ";" and the blanks at the end of this level, if any.
            std::size_t cut = out_.size();
            while (cut > start && (std::isspace(static_cast<unsigned char>(out_[cut - 1])) || out_[cut - 1] == ';')) --cut;
            out_.insert(cut, " LIMIT " + limit);
        }
    }

    // Appends text; while an operand's leading blanks are being dropped, they are skipped.
    void emit(std::string_view text) {
        if (dropBlanks_) {
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            if (first == std::string_view::npos) return;
            text.remove_prefix(first);
            dropBlanks_ = false;
        }
        out_.append(text);
    }

    // "SELECT [DISTINCT] TOP n": the TOP goes, its n comes back as the LIMIT of this level.
    std::string takeTop(std::vector<Node>& nodes) {
        std::string limit;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].group || !isWord(nodes[i].token, "SELECT")) continue;
            std::size_t j = i + 1;
            if (j < nodes.size() && !nodes[j].group &&
                (isWord(nodes[j].token, "DISTINCT") || isWord(nodes[j].token, "ALL") ||
                 isWord(nodes[j].token, "DISTINCTROW")))
                ++j;
            if (j + 1 < nodes.size() && !nodes[j].group && isWord(nodes[j].token, "TOP") && !nodes[j + 1].group &&
                nodes[j + 1].token.kind == TokenKind::Number) {
                if (j + 2 < nodes.size() && !nodes[j + 2].group && isWord(nodes[j + 2].token, "PERCENT"))
                    detail::refuseQuery("TOP n PERCENT no se admite", sql_, nodes[j].token.offset);
                if (!limit.empty())
                    detail::refuseQuery("Solo se admite un TOP por nivel de la consulta", sql_, nodes[j].token.offset);
                limit = nodes[j + 1].token.text;
                nodes.erase(nodes.begin() + static_cast<long>(j), nodes.begin() + static_cast<long>(j) + 2);
            }
        }
        return limit;
    }

    // "DELETE * FROM t" and "DELETE t.* FROM t" name no columns in SQLite.
    static void dropDeleteStar(std::vector<Node>& nodes) {
        if (nodes.empty() || nodes[0].group || !isWord(nodes[0].token, "DELETE")) return;
        std::size_t from = 1;
        while (from < nodes.size() && !(!nodes[from].group && isWord(nodes[from].token, "FROM"))) ++from;
        if (from < nodes.size() && from > 1) nodes.erase(nodes.begin() + 1, nodes.begin() + static_cast<long>(from));
    }

    // A word followed by a group is a function call: the Access functions get their own names.
    void markFunctions(std::vector<Node>& nodes) const {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            if (nodes[i].group || nodes[i].token.kind != TokenKind::Word || !nodes[i + 1].group) continue;
            if (i > 0 && isOp(nodes[i - 1], ".")) continue;
            const std::string& word = nodes[i].token.text;
            if (auto name = target_ == SqlTarget::SQLite ? sqlFunctionName(word) : serverFunctionName(word, target_))
                nodes[i].token.text = *name;
        }
    }

    void span(std::vector<Node>& nodes, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) node(nodes, i);
    }

    // a & b & c -> acc_concat(a, b, c)
    void concat(std::vector<Node>& nodes, std::size_t from, std::size_t to) {
        // A server engine's CONCAT joins Null as "" too (all Null gives "", not Null).
        emit(nodes[from].token.space);
        emit(target_ == SqlTarget::SQLite ? "acc_concat(" : "CONCAT(");
        std::size_t start = from;
        for (std::size_t i = from; i <= to; ++i) {
            if (i < to && !isOp(nodes[i], "&")) continue;
            if (start != from) emit(", ");
            const std::size_t before = out_.size();
            dropBlanks_ = true;
            span(nodes, start, i);
            dropBlanks_ = false;
            if (out_.size() == before)
                detail::refuseQuery("Error de sintaxis (falta un operando)", sql_,
                                    i < to ? nodes[i].token.offset : nodes[to - 1].token.offset);
            start = i + 1;
        }
        emit(")");
    }

    void node(std::vector<Node>& nodes, std::size_t i) {
        Node& n = nodes[i];
        const Token& t = n.token;
        emit(t.space);
        if (n.group) {
            emit("(");
            level(n.children);
            emit(n.close.space);
            emit(")");
            return;
        }
        switch (t.kind) {
        case TokenKind::Bracketed:
            emit(name(t.text));
            return;
        case TokenKind::Quoted: {
            std::string quoted = "'";
            for (char c : t.text) {
                if (c == '\'') quoted += '\'';
                quoted += c;
            }
            emit(quoted + "'");
            return;
        }
        case TokenKind::DateLiteral: {
            const std::string value = dateLiteral(t.text);
            if (value.empty()) detail::refuseQuery("Error de sintaxis en la fecha", sql_, t.offset);
            // T-SQL reads the ODBC escape whatever its date format setting.
            emit(target_ == SqlTarget::SqlServer ? "{ts '" + value + "'}" : "'" + value + "'");
            return;
        }
        case TokenKind::Word: {
            const bool qualified = i > 0 && isOp(nodes[i - 1], ".");
            const bool call = i + 1 < nodes.size() && nodes[i + 1].group;
            if (!qualified && !call) {
                if (isWord(t, "True")) return emit("1");
                if (isWord(t, "False")) return emit("0");
                if (isWord(t, "Mod")) return emit("%");
                if (isWord(t, "DISTINCTROW")) return;
                // Access compares without regard to case.
                if (isWord(t, "Like") && target_ == SqlTarget::PostgreSQL) return emit("ILIKE");
            }
            return emit(t.text);
        }
        case TokenKind::Operator:
            if (t.text == "/") return emit("* 1.0 /");
            // tbl!col is tbl.col
            if (t.text == "!" && i > 0 && i + 1 < nodes.size() && !nodes[i + 1].group &&
                (nodes[i + 1].token.kind == TokenKind::Word || nodes[i + 1].token.kind == TokenKind::Bracketed))
                return emit(".");
            if (t.text == "&")  // only reached for a dangling "&"
                detail::refuseQuery("Error de sintaxis (falta un operando)", sql_, t.offset);
            return emit(t.text);
        default:
            return emit(t.text);
        }
    }

    // A bracketed name. PostgreSQL keeps the unquoted names of its schema in lower case, and
    // Access matches names without regard to case.
    std::string name(const std::string& text) const {
        switch (target_) {
        case SqlTarget::SQLite: return detail::quoteIdentifier(text);
        case SqlTarget::PostgreSQL: {
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            return detail::quoteIdentifier(lower);
        }
        case SqlTarget::SqlServer: {
            std::string out = "[";
            for (char c : text) out += c == ']' ? std::string("]]") : std::string(1, c);
            return out + "]";
        }
        }
        return text;
    }

    std::string_view sql_;
    SqlTarget target_;
    std::string out_;
    bool dropBlanks_ = false;
};

bool readInt(std::string_view s, std::size_t& i, int maxDigits, int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < s.size() && i - start < static_cast<std::size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(s[i])))
        value = value * 10 + (s[i++] - '0');
    return i > start;
}

void skipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// "h:nn[:ss] [AM|PM]" from i to the end.
bool readTime(std::string_view s, std::size_t& i, int& h, int& n, int& sec) {
    sec = 0;
    if (!readInt(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!readInt(s, i, 2, n)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readInt(s, i, 2, sec)) return false;
    }
    skipBlanks(s, i);
    if (i + 2 <= s.size()) {
        const std::string_view tail = s.substr(i, 2);
        const bool am = detail::iequals(tail, "AM"), pm = detail::iequals(tail, "PM");
        if (am || pm) {
            if (h < 1 || h > 12) return false;
            if (am && h == 12) h = 0;
            if (pm && h != 12) h += 12;
            i += 2;
        }
    }
    skipBlanks(s, i);
    return i == s.size() && h < 24 && n < 60 && sec < 60;
}

}  // namespace

std::string dateLiteral(std::string_view inside) {
    std::size_t i = 0;
    skipBlanks(inside, i);
    int a = 0, b = 0, c = 0;
    int year = 1899, month = 12, day = 30, h = 0, n = 0, s = 0;
    const std::size_t start = i;
    if (!readInt(inside, i, 4, a)) return {};
    if (i < inside.size() && inside[i] == ':') {  // a time alone
        i = start;
        if (!readTime(inside, i, h, n, s)) return {};
    } else {
        if (i >= inside.size() || (inside[i] != '/' && inside[i] != '-')) return {};
        const char sep = inside[i];
        const bool yearFirst = i - start == 4;
        ++i;
        if (!readInt(inside, i, 2, b) || i >= inside.size() || inside[i] != sep) return {};
        ++i;
        if (!readInt(inside, i, 4, c)) return {};
        if (yearFirst) {
            year = a, month = b, day = c;
        } else {  // m/d/y, as Access reads a literal whatever the regional settings
            month = a, day = b, year = c;
            if (year < 100) year += year < 30 ? 2000 : 1900;
        }
        if (i < inside.size() && (inside[i] == 'T' || std::isspace(static_cast<unsigned char>(inside[i])))) {
            ++i;
            skipBlanks(inside, i);
            if (i < inside.size() && !readTime(inside, i, h, n, s)) return {};
        }
        skipBlanks(inside, i);
        if (i != inside.size()) return {};
        if (month < 1 || month > 12 || day < 1 || day > runtime::lastDayOfMonth(year, month) || year < 100)
            return {};
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%s-%s %s:%s:%s", year, twoDigits(month).c_str(), twoDigits(day).c_str(),
                  twoDigits(h).c_str(), twoDigits(n).c_str(), twoDigits(s).c_str());
    return buf;
}

std::string translateSql(std::string_view accessSql, SqlTarget target) {
    std::vector<Token> tokens = detail::tokenize(accessSql);
    std::size_t i = 0;
    std::vector<Node> nodes = nest(tokens, i, 0, accessSql);
    return Translator(accessSql, target).translate(nodes);
}

}  // namespace db
