#include "tests/platform/mail/mime_reader.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace mail_test {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == '\r' || c == '\n') continue;
        const auto v = alphabet.find(c);
        if (v == std::string::npos) throw std::runtime_error("not base64");
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

std::string decodeWords(const std::string& text) {
    std::string out;
    std::size_t pos = 0;
    bool lastWasWord = false;
    while (pos < text.size()) {
        const auto start = text.find("=?UTF-8?B?", pos);
        if (start == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        const std::string between = text.substr(pos, start - pos);
        // White space between two encoded words is not part of the text.
        if (!(lastWasWord && trim(between).empty())) out += between;
        const auto end = text.find("?=", start + 10);
        out += decodeBase64(text.substr(start + 10, end - start - 10));
        pos = end + 2;
        lastWasWord = true;
    }
    return out;
}

Entity parse(const std::string& text) {
    Entity e;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto end = text.find("\r\n", pos);
        if (end == std::string::npos) throw std::runtime_error("header without CRLF");
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            e.headers.back().second += line;  // unfold: the line break goes, the blank stays
            continue;
        }
        const auto colon = line.find(':');
        e.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    e.body = text.substr(std::min(pos, text.size()));
    return e;
}

std::string Entity::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return v;
    return {};
}

bool Entity::has(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return sameName(h.first, name); });
}

std::string Entity::content() const {
    if (sameName(header("Content-Transfer-Encoding"), "base64")) return decodeBase64(body);
    return body;
}

std::string Entity::parameter(const std::string& headerName, const std::string& name) const {
    const std::string value = header(headerName);
    std::size_t pos = 0;
    while ((pos = value.find(';', pos)) != std::string::npos) {
        ++pos;
        const auto next = value.find(';', pos);
        const std::string item = trim(value.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        const auto eq = item.find('=');
        const std::string key = item.substr(0, eq);
        std::string v = item.substr(eq + 1);
        if (sameName(key, name + "*")) return percentDecode(v.substr(v.find("''") + 2));
        if (sameName(key, name)) {
            if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
            return decodeWords(v);
        }
    }
    return {};
}

std::vector<Entity> Entity::parts() const {
    const std::string boundary = "--" + parameter("Content-Type", "boundary");
    std::vector<Entity> result;
    std::size_t pos = body.find(boundary + "\r\n");
    while (pos != std::string::npos) {
        const std::size_t start = pos + boundary.size() + 2;
        const std::size_t next = body.find("\r\n" + boundary, start);
        result.push_back(parse(body.substr(start, next - start + 2)));
        if (body.compare(next + 2, boundary.size() + 2, boundary + "--") == 0) break;
        pos = next + 2;
    }
    return result;
}

}  // namespace mail_test
