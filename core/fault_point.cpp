#include "core/fault_point.h"

#include <cstdlib>

namespace core {

bool faultPointChosen(std::string_view point) {
    const char* chosen = std::getenv("ADDIN_FAULT_POINT");
    return chosen && point == chosen;
}

}  // namespace core
