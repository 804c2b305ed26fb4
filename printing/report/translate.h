#pragma once
// Texts of the host's multilingual table for TRANSLATE tags.

#include <cstdint>
#include <string>

namespace report {

// The text with that ID in the report language, read through the report database from
// "T-Multilingual", else from "engRefMultilingual". Never raises: no table, no row, a Null or
// a failed read give an empty text (the failure goes to the diagnostic log).
std::string TranslateText(std::int32_t id);

}  // namespace report
