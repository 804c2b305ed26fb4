#include "cfdi/pac/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace cfdi::pac {

void faultPoint(std::string_view name) {
    const char* chosen = std::getenv(FaultPointVariable);
    if (!chosen || name != chosen) return;
    ::kill(::getpid(), SIGKILL);
    std::_Exit(137);
}

}  // namespace cfdi::pac
