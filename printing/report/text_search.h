#pragma once
// Searching and trimming template and tag text. Markers and tag keywords are ASCII, so case is
// ignored for ASCII letters only; every other byte (UTF-8 included) compares as it is.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace report {

inline constexpr std::size_t npos = std::string_view::npos;

std::string upperAscii(std::string_view text);
// Position of the first occurrence of needle at or after from, letter case ignored.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
bool containsNoCase(std::string_view text, std::string_view needle);
bool equalsNoCase(std::string_view a, std::string_view b);
// Removes leading and trailing blanks (spaces only, as the original's Trim does).
std::string trimBlanks(std::string_view text);

// Every occurrence of find, left to right and without overlaps, replaced by replaceWith;
// letter case matters. Null stays Null; an empty find leaves the text as it is.
automation::Variant ReplaceNullSafe(const automation::Variant& expression, std::string_view find,
                                    std::string_view replaceWith);
std::string replaceAll(std::string_view text, std::string_view find, std::string_view replaceWith);

}  // namespace report
