#pragma once
// Letter case as the original's UCase saw it, over UTF-8 text. The codec itself is
// platform/runtime/utf8.h.

#include <string>
#include <string_view>

namespace core::utf8 {

// Upper case as the original's UCase: ASCII and the accented letters of Latin-1.
char32_t upper(char32_t c);
std::string upper(std::string_view text);

}  // namespace core::utf8
