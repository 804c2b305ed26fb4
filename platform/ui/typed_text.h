#pragma once
// What a clerk types to find an entry of a list: the entry whose text was typed, else the first
// that begins with it, letter case and accents set aside ("cuenta en dolares" finds "Cuenta en
// dólares"). The desktop's lists and the terminal's find entries alike.

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The UTF-8 text as a search compares it: lower case, the accented Latin letters (ñ included)
// as their plain ones.
std::string foldedForSearch(std::string_view text);

// The entry meant by `typed`; -1 when none (an empty text means none).
int entryTyped(const std::vector<std::string>& entries, std::string_view typed);

}  // namespace ui
