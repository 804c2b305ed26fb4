#pragma once
// Characters of UTF-8 text, for the text functions that count characters, not bytes. Internal.

#include <string>
#include <string_view>

namespace db::detail {

std::u32string decodeUtf8(std::string_view);  // a broken sequence gives U+FFFD per byte
std::string encodeUtf8(std::u32string_view);
// Letter case of ASCII, Latin-1 and Latin Extended-A: enough for Spanish and its neighbours.
char32_t upperChar(char32_t);
char32_t lowerChar(char32_t);
std::u32string upper(std::u32string);
std::u32string lower(std::u32string);

}  // namespace db::detail
