#include "platform/db/odbc_text.h"

#include <utility>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/sql_tokens.h"

namespace db {

namespace {

using Pair = std::pair<std::string, std::string>;

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// "key=value" pairs separated by ";"; a value in braces may hold ";" ("}}" is a brace).
std::vector<Pair> pairs(std::string_view text) {
    std::vector<Pair> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        const std::size_t semi = text.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            if (semi == std::string_view::npos) break;
            i = semi + 1;
            continue;
        }
        std::string key = trim(text.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < text.size() && text[j] == ' ') ++j;
        std::string value;
        if (j < text.size() && text[j] == '{') {
            ++j;
            while (j < text.size()) {
                if (text[j] == '}') {
                    if (j + 1 < text.size() && text[j + 1] == '}') {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            const std::size_t end = text.find(';', j);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(';', j);
            value = trim(text.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        if (!key.empty()) out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

bool isAny(std::string_view key, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (detail::iequals(key, n)) return true;
    return false;
}

std::string valueText(const std::string& value) {
    if (value.find_first_of(";{}= ") == std::string::npos) return value;
    std::string out = "{";
    for (char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
    return out + "}";
}

}  // namespace

bool isOdbcText(std::string_view text) {
    for (const Pair& p : pairs(text))
        if (isAny(p.first, {"Driver", "DSN", "FileDSN"})) return true;
    return false;
}

OdbcText odbcText(const ConnectionDescription& d) {
    std::vector<Pair> given =
        isOdbcText(d.dataSource) ? pairs(d.dataSource) : std::vector<Pair>{{"DSN", trim(d.dataSource)}};
    std::string user = d.userId, password = d.password;
    bool hasDatabase = false;
    OdbcText t;
    for (const Pair& p : given) {
        if (isAny(p.first, {"UID", "User ID", "User", "Username"})) {
            user = p.second;
        } else if (isAny(p.first, {"PWD", "Password"})) {
            password = p.second;
        } else {
            hasDatabase = hasDatabase || isAny(p.first, {"Database", "Initial Catalog"});
            t.shown += (t.shown.empty() ? "" : ";") + p.first + "=" + valueText(p.second);
        }
    }
    if (!hasDatabase && !d.initialCatalog.empty()) t.shown += ";Database=" + valueText(d.initialCatalog);
    t.full = t.shown;
    if (!user.empty()) t.full += ";UID=" + valueText(user);
    if (!password.empty()) t.full += ";PWD=" + valueText(password);
    t.password = password;
    return t;
}

}  // namespace db
