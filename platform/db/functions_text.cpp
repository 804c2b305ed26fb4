// The text functions: characters are counted as the original counts them, one per character
// and not per byte.
#include <algorithm>

#include "platform/automation/error.h"
#include "platform/db/functions_impl.h"
#include "platform/db/letter_case.h"
#include "platform/runtime/text.h"
#include "platform/runtime/utf8.h"

namespace db::fn {

using runtime::utf8::decode;
using runtime::utf8::encode;

namespace {

long count(const Variant& v) {
    const long n = v.toLong();
    if (n < 0) invalidCall();
    return n;
}

bool anyNull(const Args& a, std::size_t upTo) {
    for (std::size_t i = 0; i < std::min(upTo, a.size()); ++i)
        if (a[i].isNull()) return true;
    return false;
}

// Text compare (1) ignores letter case; binary (0) does not. The database's own setting, text,
// is the default.
bool textCompare(const Args& a, std::size_t index) { return index >= a.size() || a[index].toLong() != 0; }

std::u32string fold(std::u32string s, bool text) { return text ? detail::upper(std::move(s)) : s; }

Variant trimmed(const Args& a, bool front, bool back) {
    if (a[0].isNull()) return Variant::null();
    std::string s = asText(a[0]);
    std::size_t b = 0, e = s.size();
    if (front) while (b < e && s[b] == ' ') ++b;
    if (back) while (e > b && s[e - 1] == ' ') --e;
    return Variant(s.substr(b, e - b));
}

}  // namespace

Variant concat(const Args& a) {
    bool allNull = true;
    std::string out;
    for (const Variant& v : a) {
        if (v.isNull()) continue;
        allNull = false;
        out += asText(v);
    }
    return allNull && !a.empty() ? Variant::null() : Variant(out);
}

Variant left(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const std::u32string s = decode(asText(a[0]));
    return Variant(encode(s.substr(0, static_cast<std::size_t>(count(a[1])))));
}

Variant right(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const std::u32string s = decode(asText(a[0]));
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(count(a[1])));
    return Variant(encode(s.substr(s.size() - n)));
}

Variant mid(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const long start = a[1].toLong();
    if (start < 1) invalidCall();
    const std::u32string s = decode(asText(a[0]));
    if (static_cast<std::size_t>(start) > s.size()) return Variant("");
    const std::size_t n = a.size() > 2 ? static_cast<std::size_t>(count(a[2])) : std::u32string::npos;
    return Variant(encode(s.substr(static_cast<std::size_t>(start - 1), n)));
}

Variant len(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(static_cast<std::int32_t>(decode(asText(a[0])).size()));
}

Variant trim(const Args& a) { return trimmed(a, true, true); }
Variant ltrim(const Args& a) { return trimmed(a, true, false); }
Variant rtrim(const Args& a) { return trimmed(a, false, true); }

Variant ucase(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(encode(detail::upper(decode(asText(a[0])))));
}

Variant lcase(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(encode(detail::lower(decode(asText(a[0])))));
}

// InStr([start,] text, sought[, compare])
Variant instr(const Args& a) {
    const bool withStart = a.size() >= 3;
    const std::size_t t = withStart ? 1 : 0;
    if (withStart && a[0].isNull()) automation::raiseInvalidUseOfNull();
    if (anyNull(a, t + 2)) return Variant::null();
    const long start = withStart ? a[0].toLong() : 1;
    if (start < 1) invalidCall();
    const bool text = textCompare(a, t + 2);
    const std::u32string hay = fold(decode(asText(a[t])), text);
    const std::u32string needle = fold(decode(asText(a[t + 1])), text);
    if (static_cast<std::size_t>(start) > hay.size()) return Variant(std::int32_t{0});
    const std::size_t at = hay.find(needle, static_cast<std::size_t>(start - 1));
    return Variant(static_cast<std::int32_t>(at == std::u32string::npos ? 0 : at + 1));
}

// Replace(text, find, with[, start[, count[, compare]]])
Variant replace(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    if (anyNull(a, 3)) automation::raiseInvalidUseOfNull();
    const long start = a.size() > 3 ? a[3].toLong() : 1;
    long times = a.size() > 4 ? a[4].toLong() : -1;
    if (start < 1 || times < -1) invalidCall();
    const bool text = textCompare(a, 5);
    const std::u32string source = decode(asText(a[0]));
    if (static_cast<std::size_t>(start) > source.size()) return Variant("");
    const std::u32string s = source.substr(static_cast<std::size_t>(start - 1));
    const std::u32string find = decode(asText(a[1])), with = decode(asText(a[2]));
    if (find.empty()) return Variant(encode(s));
    const std::u32string folded = fold(s, text), foldedFind = fold(find, text);
    std::u32string out;
    std::size_t i = 0;
    while (times != 0) {
        const std::size_t at = folded.find(foldedFind, i);
        if (at == std::u32string::npos) break;
        out += s.substr(i, at - i) + with;
        i = at + find.size();
        if (times > 0) --times;
    }
    out += s.substr(i);
    return Variant(encode(out));
}

Variant space(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(std::string(static_cast<std::size_t>(count(a[0])), ' '));
}

// String(n, character): the first character of a text, or a character code.
Variant string(const Args& a) {
    if (a[0].isNull() || a[1].isNull()) return Variant::null();
    char32_t c;
    if (a[1].isText()) {
        const std::u32string s = decode(*a[1].get<std::string>());
        if (s.empty()) invalidCall();
        c = s[0];
    } else {
        c = static_cast<char32_t>(a[1].toLong() % 256);
    }
    return Variant(encode(std::u32string(static_cast<std::size_t>(count(a[0])), c)));
}

Variant strcomp(const Args& a) {
    if (anyNull(a, 2)) return Variant::null();
    const bool text = textCompare(a, 2);
    const std::u32string x = fold(decode(asText(a[0])), text), y = fold(decode(asText(a[1])), text);
    return Variant(std::int32_t{x < y ? -1 : (x == y ? 0 : 1)});
}

Variant chr(const Args& a) {
    const long code = a[0].toLong();
    if (code < 0 || code > 0xFFFF) invalidCall();
    return Variant(encode(std::u32string(1, static_cast<char32_t>(code))));
}

Variant asc(const Args& a) {
    const std::u32string s = decode(a[0].toText());
    if (s.empty()) invalidCall();
    return Variant(static_cast<std::int32_t>(s[0]));
}

// Str(n): the number with "." and a leading blank for the sign of a positive number.
Variant str(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const double n = asNumber(a[0]);
    std::string s = runtime::numberToText(n);
    return Variant(n >= 0 ? " " + s : s);
}

Variant cstr(const Args& a) { return Variant(a[0].isNull() ? a[0].toText() : asText(a[0])); }

// Access's Like, with its wildcards (* ? # [list] [!list]) and also ADO's (% _); letter case ignored.
bool like(const std::string& patternText, const std::string& valueText) {
    const std::u32string p = detail::upper(decode(patternText));
    const std::u32string s = detail::upper(decode(valueText));
    // Backtracking over the last "*": enough for patterns written by hand.
    std::size_t pi = 0, si = 0, starP = std::u32string::npos, starS = 0;
    auto matchOne = [&](std::size_t& at, char32_t c) -> bool {
        const char32_t pc = p[at];
        if (pc == U'?' || pc == U'_') {
            ++at;
            return true;
        }
        if (pc == U'#') {
            ++at;
            return c >= U'0' && c <= U'9';
        }
        if (pc == U'[') {
            const std::size_t close = p.find(U']', at + 1);
            if (close == std::u32string::npos) return pc == c && ++at;
            std::size_t k = at + 1;
            const bool negate = k < close && p[k] == U'!';
            if (negate) ++k;
            bool in = false;
            for (; k < close; ++k) {
                if (k + 2 < close && p[k + 1] == U'-') {
                    if (c >= p[k] && c <= p[k + 2]) in = true;
                    k += 2;
                } else if (p[k] == c) {
                    in = true;
                }
            }
            at = close + 1;
            return in != negate;
        }
        ++at;
        return pc == c;
    };
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%')) {
            starP = ++pi;
            starS = si;
            continue;
        }
        std::size_t next = pi;
        if (pi < p.size() && matchOne(next, s[si])) {
            pi = next;
            ++si;
            continue;
        }
        if (starP == std::u32string::npos) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%')) ++pi;
    return pi == p.size();
}

}  // namespace db::fn
