#include "core/tax_ids.h"

#include <string>

#include "core/utf8.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

bool isLetter(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// One pattern character per position: L letter, D digit, X letter or digit, V digit or "A",
// & letter or "&".
bool matches(const std::u32string& text, std::string_view pattern) {
    if (text.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = text[i];
        bool ok = false;
        switch (pattern[i]) {
            case 'L': ok = isLetter(c); break;
            case 'D': ok = isDigit(c); break;
            case 'X': ok = isLetter(c) || isDigit(c); break;
            case 'V': ok = isDigit(c) || c == U'A'; break;
            case '&': ok = isLetter(c) || c == U'&'; break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool validRfc(std::string_view rfc) {
    std::u32string work;
    for (char32_t c : runtime::utf8::decode(rfc))
        if (c != U'-' && c != U' ') work.push_back(utf8::upper(c));
    if (work.size() != 12 && work.size() != 13) return false;
    return (work.size() == 13 && matches(work, "LLLLDDDDDDXXV")) || matches(work, "L&LDDDDDDXXV") ||
           matches(work, "LL&DDDDDDXXV");
}

bool validGln(std::string_view gln) {
    if (gln.size() != 13) return false;
    for (char c : gln)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace core
