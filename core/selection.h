#pragma once
// The selection the host hands over (`AllIDs`): keys of the rows selected in its list, as
// "12, 15, 31". It is checked before any statement sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The keys in the order given, duplicates kept; an empty (or blank) text is an empty
// selection. nullopt when any element, trimmed of blanks, is empty or not an optionally
// signed decimal whole number that fits in 32 bits.
std::optional<std::vector<std::int32_t>> parseSelection(std::string_view allIds);

// Tells the user that the selection is not a list of whole numbers (an information message
// with the given title).
void reportInvalidSelection(std::string_view allIds, std::string_view title);

// The key of a selection of one row, once the caller has refused, in its own words, an empty
// selection and a list (a comma): nullopt, after the message above under the title, when the
// text is not one whole number ("9.6", "abc").
std::optional<std::int32_t> checkedSingleKey(std::string_view allIds, std::string_view title);

// Tells the user that the module's table or key name is missing in engModules.
void reportMissingModuleNames(std::int32_t moduleId, std::string_view title);

// The keys of a message, in ascending order, each once: "8001, 8002, ... y 12 más" (the first
// ten named).
std::string keyList(const std::vector<std::int32_t>& keys);

// The keys in plain decimal joined by ", ", ready for an IN list.
std::string joinSelection(const std::vector<std::int32_t>& keys);

}  // namespace core
