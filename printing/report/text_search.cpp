#include "printing/report/text_search.h"

#include <algorithm>

namespace report {

namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string upperAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size() || needle.size() > text.size() - from) return npos;
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return upper(a) == upper(b); });
    return it == text.end() && !needle.empty() ? npos : static_cast<std::size_t>(it - text.begin());
}

bool containsNoCase(std::string_view text, std::string_view needle) { return findNoCase(text, needle) != npos; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

std::string trimBlanks(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == npos) return {};
    auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string replaceAll(std::string_view text, std::string_view find, std::string_view replaceWith) {
    if (find.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    for (auto hit = text.find(find); hit != npos; hit = text.find(find, pos)) {
        out.append(text.substr(pos, hit - pos));
        out.append(replaceWith);
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

automation::Variant ReplaceNullSafe(const automation::Variant& expression, std::string_view find,
                                    std::string_view replaceWith) {
    if (expression.isNull()) return expression;
    return automation::Variant(replaceAll(expression.toText(), find, replaceWith));
}

}  // namespace report
