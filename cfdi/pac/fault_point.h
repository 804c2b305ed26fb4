#pragma once
// A point where a test makes the process end abruptly, as a process that is killed ends:
// nothing more is written, flushed or stored. With the environment variable
// ADDIN_FAULT_POINT set to the point's name the process kills itself there; unset (as no
// installation sets it), nothing happens. (Listed with the other fault points in
// tests/support/fault_points.md.)

#include <string_view>

namespace cfdi::pac {

inline constexpr const char* FaultPointVariable = "ADDIN_FAULT_POINT";

// After a PAC's stamp answer is in the document's stamp record, before the stamp is stored.
inline constexpr std::string_view StampAnswered = "stamp-answered";

void faultPoint(std::string_view name);

}  // namespace cfdi::pac
