#pragma once
// Values written into XML markup by hand. Everything but the markup's own characters, non-ASCII
// letters included, stays as it is.

#include <string>
#include <string_view>

namespace xml {

// A value as it stands inside an attribute or text: the five characters the markup uses become
// their entities.
std::string escapeText(std::string_view text);

// A value as it stands between an element's tags, for readers that take the text as written:
// only the ampersand and the angle brackets become entities; quotes and apostrophes, which
// matter only inside an attribute, stay as they are.
std::string escapeContent(std::string_view text);

}  // namespace xml
