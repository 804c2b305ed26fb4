#pragma once
// The label component's text replacement: every occurrence of a text, from left to right,
// without overlaps and with letter case mattering, in a value that may be Null.

#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace labels {

// Null stays Null; any other value is replaced in as text. An empty Find changes nothing.
automation::Variant ReplaceText(const automation::Variant& Expression, std::string_view Find,
                                std::string_view ReplaceWith);

std::string replaceAll(std::string_view text, std::string_view find, std::string_view replaceWith);

}  // namespace labels
