#pragma once
// Whether a text is a document's stamped CFDI: what a stamped document's XML file must hold
// before it is handed out.

#include <string_view>

namespace cfdi::run {

// True for well-formed XML whose root is a CFDI holding the stamp complement with the UUID
// (letter case aside); with no UUID on file, a well-formed CFDI. False for an empty or cut text,
// for text that is not XML and for the CFDI of another stamp. Never raises.
bool isStampedCfdi(std::string_view text, std::string_view uuid);

}  // namespace cfdi::run
