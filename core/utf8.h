#pragma once
// Text is UTF-8 inside the system, but the original counted, cut and compared text by
// characters. These helpers give that view without pulling in a Unicode library.

#include <string>
#include <string_view>

namespace core::utf8 {

// Code points of the text; a broken sequence gives U+FFFD for each bad byte.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
std::string encode(char32_t c);

std::size_t length(std::string_view text);  // in characters

// Upper case as the original's UCase: ASCII and the accented letters of Latin-1.
char32_t upper(char32_t c);
std::string upper(std::string_view text);

}  // namespace core::utf8
