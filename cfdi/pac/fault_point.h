#pragma once
// A point where a test makes the process end abruptly, as a process that is killed ends:
// nothing more is written, flushed or stored. Chosen as core/fault_point.h says, the process
// kills itself there; otherwise nothing happens.

#include <string_view>

namespace cfdi::pac {

// After a PAC's stamp answer is in the document's stamp record, before the stamp is stored.
inline constexpr std::string_view StampAnswered = "stamp-answered";
// After the stamp is stored (committed), its record still holding the answer, before any of its
// files is written.
inline constexpr std::string_view StampStored = "stamp-stored";

void faultPoint(std::string_view name);

}  // namespace cfdi::pac
