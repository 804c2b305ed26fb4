#include "core/utf8.h"

#include "platform/runtime/utf8.h"

namespace core::utf8 {

char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // à..þ except the division sign; ÿ has its capital outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    return c;
}

std::string upper(std::string_view text) {
    std::u32string chars = runtime::utf8::decode(text);
    for (auto& c : chars) c = upper(c);
    return runtime::utf8::encode(chars);
}

}  // namespace core::utf8
