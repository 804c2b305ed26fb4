#pragma once
// Reading one value out of an XML or HTML text without parsing it, and cutting long texts
// (seals, certificates) into printable lines.

#include <string>
#include <string_view>

namespace core {

// The value after the first occurrence of name (at or after the first character of marker,
// when marker is given and found) that stands between the two delimiters, in the text with
// every blank removed. An empty closeDelimiter is the open one. The name's own characters are
// scanned too, so a name that ends in the open delimiter (an HTML label followed by its
// closing tag) opens the value. "" when the name does not occur; at the end of the text, what
// was gathered so far.
std::string getTagValue(std::string_view text, std::string_view name, std::string_view openDelimiter,
                        std::string_view closeDelimiter, std::string_view marker);

// Lines of `width` characters joined by CR LF; a text no longer than width ends with CR LF.
// Raises "Invalid procedure call" for a width below 1.
std::string wrapText(std::string_view text, int width);

}  // namespace core
