#include "core/fiscal_text.h"

#include <cstdio>

#include "platform/runtime/codepage.h"

namespace core {

namespace {

std::string hexCode(unsigned code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%02X", code > 0xFF ? "U+" : "0x", code);
    return buffer;
}

}  // namespace

std::optional<std::string> characterFiscalTextCannotCarry(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return hexCode(c);
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::string_view sequence = text.substr(i, length);
        if (sequence.size() < length || !runtime::isUtf8(sequence))
            return "byte " + hexCode(c) + " que no es texto UTF-8";
        // U+FFFE and U+FFFF, as UTF-8 writes them.
        if (sequence == "\xEF\xBF\xBE") return hexCode(0xFFFEu);
        if (sequence == "\xEF\xBF\xBF") return hexCode(0xFFFFu);
        i += length;
    }
    return std::nullopt;
}

}  // namespace core
