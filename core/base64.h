#pragma once
// Base64 with the standard alphabet and "=" padding, no line breaks. Texts travel one byte
// per character (ISO 8859-1); any other character becomes "?".

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace core {

using automation::Bytes;

Bytes unicodeToBytes(std::string_view text);
std::string bytesToUnicode(const Bytes& bytes);

std::string encodeBlockBase64(const Bytes& bytes, std::size_t count);
std::string encodeBytesBase64(const Bytes& bytes);
std::string encodeTextBase64(std::string_view text);

// Strict: the length must be a multiple of 4 and every character in the alphabet (white space
// included as illegal); raises an AutomationError otherwise.
Bytes decodeBlockBase64(std::string_view base64);
std::string decodeTextBase64(std::string_view base64);

// Lenient about white space, as an XML "bin.base64" value is; raises on anything else that is
// not Base64.
Bytes decodeBase64ToBytes(std::string_view base64);

}  // namespace core
