#pragma once
// Opening a file with the program the desktop associates with it.

#include <cstdint>
#include <string>

namespace core {

// Hands `file` to the installed shell (platform/shell). The operation ("OPEN"), parameters,
// working folder and window mode of the original call have no counterpart in the desktop
// opener and are accepted for the callers' sake. The outcome is not examined: a file that
// cannot be opened produces no message, as the callers expect.
void shellOpen(const std::string& operation, const std::string& file, const std::string& parameters = {},
               const std::string& directory = {}, std::int32_t showCmd = 1);

}  // namespace core
