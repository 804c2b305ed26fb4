#pragma once
// A value written the way it stands inside an XML attribute or text: the five characters the
// markup uses become their entities; everything else, non-ASCII letters included, stays.

#include <string>
#include <string_view>

namespace xml {

std::string escapeText(std::string_view text);

}  // namespace xml
