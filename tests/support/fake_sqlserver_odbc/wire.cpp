#include "tests/support/fake_sqlserver_odbc/wire.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace fake_sqlserver::wire {

std::string fromWide(const SQLWCHAR* text, SQLINTEGER length) {
    std::string out;
    if (!text) return out;
    if (length == SQL_NTS) {
        length = 0;
        while (text[length]) ++length;
    }
    for (SQLINTEGER i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string toWide(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        int more = 0;
        if (b >= 0xF0) c = b & 0x07, more = 3;
        else if (b >= 0xE0) c = b & 0x0F, more = 2;
        else if (b >= 0xC0) c = b & 0x1F, more = 1;
        ++i;
        for (; more > 0 && i < utf8.size(); --more, ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Copies a text into a buffer of `bytes` bytes, cut to fit, with its terminating zero.
SQLRETURN putWide(const std::string& text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* needed) {
    const std::u16string w = toWide(text);
    if (needed) *needed = static_cast<SQLLEN>(w.size() * sizeof(char16_t));
    if (!buffer || bytes < static_cast<SQLLEN>(sizeof(char16_t))) return SQL_SUCCESS_WITH_INFO;
    const std::size_t room = static_cast<std::size_t>(bytes) / sizeof(char16_t) - 1;
    const std::size_t n = std::min(room, w.size());
    std::memcpy(buffer, w.data(), n * sizeof(char16_t));
    static_cast<char16_t*>(buffer)[n] = 0;
    return n < w.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN putNarrow(const std::string& text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* needed) {
    if (needed) *needed = static_cast<SQLLEN>(text.size());
    if (!buffer || bytes < 1) return SQL_SUCCESS_WITH_INFO;
    const std::size_t n = std::min(static_cast<std::size_t>(bytes - 1), text.size());
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = 0;
    return n < text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// "key=value;..." of a connection text, keys in upper case.
std::map<std::string, std::string> attributes(const std::string& text) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = text.substr(i, eq - i);
        while (!key.empty() && key.front() == ' ') key.erase(0, 1);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string value;
        std::size_t j = eq + 1;
        if (j < text.size() && text[j] == '{') {
            for (++j; j < text.size(); ++j) {
                if (text[j] == '}') {
                    if (j + 1 < text.size() && text[j + 1] == '}') {
                        value += '}';
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j];
            }
            const std::size_t semi = text.find(';', j);
            i = semi == std::string::npos ? text.size() : semi + 1;
        } else {
            const std::size_t semi = text.find(';', j);
            value = text.substr(j, semi == std::string::npos ? std::string::npos : semi - j);
            i = semi == std::string::npos ? text.size() : semi + 1;
        }
        out[key] = value;
    }
    return out;
}

}  // namespace fake_sqlserver::wire
