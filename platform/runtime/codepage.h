#pragma once

#include <string>
#include <string_view>

// Windows-1252 for the files and peers that still speak it; UTF-8 everywhere else.
namespace runtime {

std::string cp1252ToUtf8(std::string_view);
std::string utf8ToCp1252(std::string_view);  // characters outside 1252 and broken sequences become '?'

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate).
bool isUtf8(std::string_view bytes);
// A file's or a peer's bytes as text when their encoding is not told: UTF-8 when they are
// well-formed UTF-8 (a byte-order mark dropped), Windows-1252 otherwise.
std::string textFromBytes(std::string_view bytes);

}  // namespace runtime
