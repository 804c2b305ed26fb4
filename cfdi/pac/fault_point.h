#pragma once
// A point where a test makes the process end abruptly, as a process that is killed ends:
// nothing more is written, flushed or stored. Chosen as core/fault_point.h says, the process
// kills itself there; otherwise nothing happens.
//
// With ADDIN_FAULT_PAUSE naming a file as well, the chosen point holds the process the first time
// it comes there, instead of ending it: it writes that file and goes on once the test has removed
// it (a minute at most), so that the test does something (takes the host database's lock, say)
// at that very moment.

#include <string_view>

namespace cfdi::pac {

// After a PAC's stamp answer is in the document's stamp record, before the stamp is stored.
inline constexpr std::string_view StampAnswered = "stamp-answered";
// After the stamp is stored (committed), its record still holding the answer, before any of its
// files is written.
inline constexpr std::string_view StampStored = "stamp-stored";
// After the document is claimed and checked, before its CFDI is built.
inline constexpr std::string_view StampBuilding = "stamp-building";

void faultPoint(std::string_view name);

}  // namespace cfdi::pac
