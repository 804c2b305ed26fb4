#pragma once
// Whether a test chose a fault point: the places where a test makes the process meet a fault
// (a kill, a dropped link) name themselves, and the test names the one it wants in the
// environment variable ADDIN_FAULT_POINT. Unset, as no installation sets it, no point is chosen.
// (The points are listed in tests/support/fault_points.md.)

#include <string_view>

namespace core {

bool faultPointChosen(std::string_view point);

}  // namespace core
