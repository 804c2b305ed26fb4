#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the number and date formatters share about masks.
namespace runtime::detail {

// Sections separated by ";" outside quotes and escapes.
std::vector<std::string> splitSections(std::string_view mask);

// Whether a mask, outside its literals ("quoted", \x), holds digit placeholders or date parts:
// tells a number mask from a date mask.
bool hasDigitPlaceholders(std::string_view mask);
bool hasDateParts(std::string_view mask);

// The mask a named number format stands for under the current settings; nullopt for
// "General Number" and the boolean names, which format() handles itself, and for any other text.
std::optional<std::string> namedNumberMask(std::string_view name);
bool isNamedNumberFormat(std::string_view name);
std::optional<std::string> namedDateMask(std::string_view name);

std::string lowerAscii(std::string_view);

}  // namespace runtime::detail
