#include "platform/ui/typed_text.h"

namespace ui {

namespace {

// The plain letter of each Latin-1 letter from U+00C0 to U+00FF, in lower case; 0 for the two
// signs among them (× and ÷), kept as they are.
constexpr char Plain[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
                         "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

std::string foldedForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 1;
        if (length == 1 || i + length > text.size()) {
            // ASCII, or a byte that begins no UTF-8 character: kept, ASCII in lower case.
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        char32_t c = byte & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += length;
        if (c >= 0xc0 && c <= 0xff && Plain[c - 0xc0] != '\0') out += Plain[c - 0xc0];
        else append(out, c);
    }
    return out;
}

int entryTyped(const std::vector<std::string>& entries, std::string_view typed) {
    if (typed.empty()) return -1;
    const std::string wanted = foldedForSearch(typed);
    std::vector<std::string> folded;
    folded.reserve(entries.size());
    for (const auto& entry : entries) folded.push_back(foldedForSearch(entry));
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (folded[i] == wanted) return static_cast<int>(i);
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (folded[i].starts_with(wanted)) return static_cast<int>(i);
    return -1;
}

}  // namespace ui
