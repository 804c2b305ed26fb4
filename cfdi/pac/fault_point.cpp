#include "cfdi/pac/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "core/fault_point.h"

namespace cfdi::pac {

void faultPoint(std::string_view name) {
    if (!core::faultPointChosen(name)) return;
    ::kill(::getpid(), SIGKILL);
    std::_Exit(137);
}

}  // namespace cfdi::pac
