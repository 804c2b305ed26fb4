#include "core/text_helpers.h"

#include <vector>

#include "platform/automation/error.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

// One delimiter as a character; a delimiter of another length never equals a character.
bool isDelimiter(char32_t c, const std::u32string& delimiter) { return delimiter.size() == 1 && delimiter[0] == c; }

}  // namespace

std::string getTagValue(std::string_view text, std::string_view name, std::string_view openDelimiter,
                        std::string_view closeDelimiter, std::string_view marker) {
    const std::u32string open = runtime::utf8::decode(openDelimiter);
    const std::u32string close = closeDelimiter.empty() ? open : runtime::utf8::decode(closeDelimiter);

    // The text without blanks, and where each occurrence of the name (found left to right,
    // without overlap, in the text as given) begins in it. The positions are kept aside rather
    // than marked in the text, so no marker can ever end up in a value.
    const std::u32string original = runtime::utf8::decode(text);
    const std::u32string wanted = runtime::utf8::decode(name);
    std::u32string squeezed;
    std::vector<std::size_t> namesAt;
    for (std::size_t i = 0; i < original.size();) {
        if (!wanted.empty() && original.compare(i, wanted.size(), wanted) == 0) {
            namesAt.push_back(squeezed.size());
            for (char32_t c : wanted)
                if (c != U' ') squeezed.push_back(c);
            i += wanted.size();
            continue;
        }
        if (original[i] != U' ') squeezed.push_back(original[i]);
        ++i;
    }

    std::size_t start = 0;
    if (!marker.empty()) {
        const auto at = squeezed.find(runtime::utf8::decode(marker));
        if (at != std::u32string::npos) start = at + 1;
    }
    std::size_t namePos = std::u32string::npos;
    for (std::size_t at : namesAt)
        if (at >= start) {
            namePos = at;
            break;
        }
    if (namePos == std::u32string::npos) return {};

    bool inside = false;
    std::u32string value;
    for (std::size_t i = namePos + 1; i < squeezed.size(); ++i) {
        const char32_t c = squeezed[i];
        if (isDelimiter(c, open) && value.empty()) {
            inside = true;
            continue;
        }
        if (isDelimiter(c, close) && !value.empty()) inside = false;
        if (inside) {
            value.push_back(c);
            continue;
        }
        if (!value.empty()) break;
    }
    return runtime::utf8::encode(value);
}

std::string wrapText(std::string_view text, int width) {
    if (width < 1) automation::raise(automation::errors::InvalidCall, "Invalid procedure call or argument");
    const std::u32string chars = runtime::utf8::decode(text);
    const std::size_t w = static_cast<std::size_t>(width);
    std::u32string out = chars.substr(0, w);
    std::size_t rest = std::min(w, chars.size());
    while (chars.size() - rest > w) {
        out += U"\r\n";
        out += chars.substr(rest, w);
        rest += w;
    }
    out += U"\r\n";
    out += chars.substr(rest);
    return runtime::utf8::encode(out);
}

}  // namespace core
