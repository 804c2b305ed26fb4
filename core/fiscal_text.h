#pragma once
// What text a tax document (CFD or CFDI) can carry: the one rule both components apply to the
// host's text before it leaves for the CFD server or a PAC.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The first character of the text that a tax document cannot carry, named as a message shows
// it: a control character but tab, line feed and carriage return ("0x00"), or U+FFFE and
// U+FFFF ("U+FFFE"), which XML 1.0 refuses (they would cut the text where it stands or make
// the XML unreadable); or a byte that does not belong to UTF-8 text (the host's database keeps
// whatever bytes it was given: "byte 0xE9 que no es texto UTF-8"). nullopt when there is none.
std::optional<std::string> characterFiscalTextCannotCarry(std::string_view text);

}  // namespace core
