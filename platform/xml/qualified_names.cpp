#include "platform/xml/qualified_names.h"

#include <cctype>
#include <vector>

namespace xml::detail {

namespace {

enum class Kind { Name, PrefixStar, Star, Operator, OpenParen, CloseParen, OpenBracket, CloseBracket, At, Comma, Axis, Dot, Literal, Number, Variable, Other };

struct Token {
    Kind kind;
    size_t begin;
    size_t end;
};

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }
bool nameChar(char c) { return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

std::vector<Token> tokenise(std::string_view s) {
    std::vector<Token> tokens;
    size_t i = 0;
    auto add = [&](Kind kind, size_t begin, size_t end) { tokens.push_back({kind, begin, end}); i = end; };
    auto ncName = [&](size_t from) {
        size_t j = from;
        while (j < s.size() && nameChar(s[j])) ++j;
        return j;
    };
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        if (c == '(') add(Kind::OpenParen, i, i + 1);
        else if (c == ')') add(Kind::CloseParen, i, i + 1);
        else if (c == '[') add(Kind::OpenBracket, i, i + 1);
        else if (c == ']') add(Kind::CloseBracket, i, i + 1);
        else if (c == '@') add(Kind::At, i, i + 1);
        else if (c == ',') add(Kind::Comma, i, i + 1);
        else if (c == '*') add(Kind::Star, i, i + 1);
        else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') add(Kind::Axis, i, i + 2);
        else if (c == '/') add(Kind::Operator, i, i + 1 < s.size() && s[i + 1] == '/' ? i + 2 : i + 1);
        else if (c == '|' || c == '+' || c == '-' || c == '=') add(Kind::Operator, i, i + 1);
        else if (c == '!' || c == '<' || c == '>') add(Kind::Operator, i, i + 1 < s.size() && s[i + 1] == '=' ? i + 2 : i + 1);
        else if (c == '"' || c == '\'') {
            size_t close = s.find(c, i + 1);
            add(Kind::Literal, i, close == std::string_view::npos ? s.size() : close + 1);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            add(Kind::Number, i, j);
        } else if (c == '.') add(Kind::Dot, i, i + 1 < s.size() && s[i + 1] == '.' ? i + 2 : i + 1);
        else if (c == '$') {
            size_t j = ncName(i + 1);
            if (j < s.size() && s[j] == ':' && j + 1 < s.size() && nameStart(s[j + 1])) j = ncName(j + 1);
            add(Kind::Variable, i, j);
        } else if (nameStart(c)) {
            size_t j = ncName(i);
            if (j + 1 < s.size() && s[j] == ':' && s[j + 1] == '*') add(Kind::PrefixStar, i, j + 2);
            else if (j + 1 < s.size() && s[j] == ':' && nameStart(s[j + 1])) add(Kind::Name, i, ncName(j + 1));
            else add(Kind::Name, i, j);
        } else add(Kind::Other, i, i + 1);
    }
    return tokens;
}

// XPath 1.0, section 3.7: after a token that can end an operand, "*" multiplies and a name is
// an operator name (and, or, div, mod).
bool operandEnded(const std::vector<Token>& tokens, size_t index, const std::vector<bool>& isOperator) {
    if (index == 0) return false;
    const Token& previous = tokens[index - 1];
    switch (previous.kind) {
    case Kind::At:
    case Kind::Axis:
    case Kind::OpenParen:
    case Kind::OpenBracket:
    case Kind::Comma:
    case Kind::Operator:
        return false;
    default:
        return !isOperator[index - 1];
    }
}

size_t nextNonSpace(std::string_view s, size_t from) {
    while (from < s.size() && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
    return from;
}

}  // namespace

std::string matchQualifiedNames(std::string_view s) {
    std::vector<Token> tokens = tokenise(s);
    std::vector<bool> isOperator(tokens.size(), false);
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind != Kind::Name && t.kind != Kind::PrefixStar && t.kind != Kind::Star) continue;
        if (operandEnded(tokens, i, isOperator)) {
            isOperator[i] = true;  // multiplication or and/or/div/mod
            continue;
        }
        if (t.kind == Kind::Star) continue;
        if (t.kind == Kind::Name) {
            size_t after = nextNonSpace(s, t.end);
            if (after < s.size() && s[after] == '(') continue;                                // function or node type
            if (after + 1 < s.size() && s[after] == ':' && s[after + 1] == ':') continue;  // axis
        }
        std::string_view name = s.substr(t.begin, t.end - t.begin);
        out.append(s.substr(copied, t.begin - copied));
        if (t.kind == Kind::PrefixStar)
            out += "*[starts-with(name(),'" + std::string(name.substr(0, name.size() - 1)) + "')]";
        else
            out += "*[name()='" + std::string(name) + "']";
        copied = t.end;
    }
    out.append(s.substr(copied));
    return out;
}

}  // namespace xml::detail
