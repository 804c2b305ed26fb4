#pragma once
// The process row of the run's progress window (cfdi/status_window.h) as the steps of a PAC
// client write it.

#include <string_view>

namespace cfdi::pac {

void progressMaximum(int maximum);
// Sets the bar (when value >= 0) and the caption, then yields to the message loop once so that
// the window repaints.
void progressStep(int value, std::string_view caption);
void progressValue(int value);

}  // namespace cfdi::pac
