#pragma once
// The tests' virtual display (x_display.sh), started by CTest before every test of an executable
// registered with X_DISPLAY and stopped after them.

#include <string>

#include "tests/support/service_rule.h"

namespace x_display {

// Points this process, and every program it starts, at the virtual display. The result is empty
// when the display is there, else why it is not.
std::string use();

}  // namespace x_display

// In a test's SetUp: a display that is not there skips the test saying why, except under CI,
// where it fails it: a run there must not pass without showing a window (service_rule.h).
#define ADDIN_REQUIRE_X_DISPLAY() SKIP_UNLESS_SERVICE("The virtual display", ::x_display::use())
