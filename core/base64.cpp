#include "core/base64.h"

#include <array>

#include "platform/automation/error.h"
#include "platform/runtime/utf8.h"

namespace core {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t notInAlphabet = 255;

constexpr std::array<std::uint8_t, 128> reverseMap() {
    std::array<std::uint8_t, 128> map{};
    for (auto& v : map) v = notInAlphabet;
    for (std::size_t i = 0; i < alphabet.size(); ++i) map[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return map;
}

constexpr auto reverse = reverseMap();

[[noreturn]] void illegalCharacter() {
    automation::raise(automation::errors::ObjectError, "Illegal character in Base64 encoded data.");
}

std::uint8_t sixBits(std::uint8_t c) {
    if (c > 127 || reverse[c] == notInAlphabet) illegalCharacter();
    return reverse[c];
}

// Decodes groups of four alphabet characters; the last group may be two or three characters.
Bytes decodeGroups(const Bytes& in, std::size_t dataCount, std::size_t outLength) {
    Bytes out;
    out.reserve(outLength);
    std::size_t i = 0;
    while (i < dataCount) {
        const std::uint8_t x0 = sixBits(in[i]);
        const std::uint8_t x1 = sixBits(in[i + 1]);  // present: the input length is a multiple of 4
        const std::uint8_t x2 = i + 2 < dataCount ? sixBits(in[i + 2]) : 0;
        const std::uint8_t x3 = i + 3 < dataCount ? sixBits(in[i + 3]) : 0;
        i += 4;
        const std::uint8_t b[3] = {static_cast<std::uint8_t>((x0 << 2) | (x1 >> 4)),
                                   static_cast<std::uint8_t>(((x1 & 15) << 4) | (x2 >> 2)),
                                   static_cast<std::uint8_t>(((x2 & 3) << 6) | x3)};
        for (std::uint8_t byte : b)
            if (out.size() < outLength) out.push_back(byte);
    }
    return out;
}

}  // namespace

Bytes unicodeToBytes(std::string_view text) {
    Bytes out;
    for (char32_t c : runtime::utf8::decode(text)) out.push_back(c <= 255 ? static_cast<std::uint8_t>(c) : '?');
    return out;
}

std::string bytesToUnicode(const Bytes& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) out += runtime::utf8::encode(static_cast<char32_t>(b));
    return out;
}

std::string encodeBlockBase64(const Bytes& bytes, std::size_t count) {
    if (count > bytes.size()) count = bytes.size();
    if (count == 0) return {};
    const std::size_t dataChars = (4 * count + 2) / 3;
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        const std::uint8_t b0 = bytes[i];
        const std::uint8_t b1 = i + 1 < count ? bytes[i + 1] : 0;
        const std::uint8_t b2 = i + 2 < count ? bytes[i + 2] : 0;
        const std::uint8_t v[4] = {static_cast<std::uint8_t>(b0 >> 2),
                                   static_cast<std::uint8_t>(((b0 & 3) << 4) | (b1 >> 4)),
                                   static_cast<std::uint8_t>(((b1 & 15) << 2) | (b2 >> 6)),
                                   static_cast<std::uint8_t>(b2 & 63)};
        for (std::uint8_t x : v) out += out.size() < dataChars ? alphabet[x] : '=';
    }
    return out;
}

std::string encodeBytesBase64(const Bytes& bytes) { return encodeBlockBase64(bytes, bytes.size()); }

std::string encodeTextBase64(std::string_view text) { return encodeBytesBase64(unicodeToBytes(text)); }

Bytes decodeBlockBase64(std::string_view base64) {
    const Bytes in = unicodeToBytes(base64);
    if (in.size() % 4 != 0)
        automation::raise(automation::errors::ObjectError, "Length of Base64 encoded input string is not a multiple of 4.");
    std::size_t dataCount = in.size();
    while (dataCount > 0 && in[dataCount - 1] == '=') --dataCount;
    return decodeGroups(in, dataCount, dataCount * 3 / 4);
}

std::string decodeTextBase64(std::string_view base64) {
    if (base64.empty()) return {};
    return bytesToUnicode(decodeBlockBase64(base64));
}

Bytes decodeBase64ToBytes(std::string_view base64) {
    Bytes in;
    for (char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') in.push_back(static_cast<std::uint8_t>(c));
    std::size_t dataCount = in.size();
    std::size_t padding = 0;
    while (dataCount > 0 && in[dataCount - 1] == '=' && padding < 2) {
        --dataCount;
        ++padding;
    }
    const bool wellFormed = in.size() % 4 == 0 && (dataCount % 4 != 1);
    if (!wellFormed)
        automation::raise(automation::errors::ObjectError, "The text is not valid bin.base64 data.");
    try {
        return decodeGroups(in, dataCount, dataCount * 3 / 4);
    } catch (const automation::AutomationError&) {
        automation::raise(automation::errors::ObjectError, "The text is not valid bin.base64 data.");
    }
}

}  // namespace core
