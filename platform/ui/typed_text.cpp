#include "platform/ui/typed_text.h"

#include "platform/runtime/utf8.h"

namespace ui {

namespace {

// The plain letter of each Latin-1 letter from U+00C0 to U+00FF, in lower case; 0 for the two
// signs among them (× and ÷), kept as they are.
constexpr char Plain[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
                         "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";

}  // namespace

std::string foldedForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const runtime::utf8::Character c = runtime::utf8::read(text, i, runtime::utf8::Form::Loose);
        if (c.broken || c.size == 1) {
            // ASCII, or a byte that begins no whole UTF-8 character: kept, ASCII in lower case.
            const auto byte = static_cast<unsigned char>(text[i]);
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        i += c.size;
        if (c.code >= 0xc0 && c.code <= 0xff && Plain[c.code - 0xc0] != '\0') out += Plain[c.code - 0xc0];
        else runtime::utf8::append(out, c.code);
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
