#pragma once
// The original language's Replace and Trim, as the helpers use them on UTF-8 text.

#include <string>
#include <string_view>

namespace core {

// Every occurrence, left to right, without overlap; an empty `from` replaces nothing.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// Without the blanks (spaces) at both ends.
std::string_view trimBlanks(std::string_view text);

bool isBlank(std::string_view text);

}  // namespace core
