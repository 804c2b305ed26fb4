#pragma once
// Letter case of the SQL text functions, over code points (platform/runtime/utf8.h reads and
// writes them). Internal.

#include <string>

namespace db::detail {

// Letter case of ASCII, Latin-1 and Latin Extended-A: enough for Spanish and its neighbours.
char32_t upperChar(char32_t);
char32_t lowerChar(char32_t);
std::u32string upper(std::u32string);
std::u32string lower(std::u32string);

}  // namespace db::detail
