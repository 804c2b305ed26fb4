#include "cfdi/pac/mysuite/environment.h"

namespace cfdi::pac::mysuite {

Environment& environment() {
    static Environment current;
    return current;
}

void resetEnvironment() { environment() = Environment{}; }

}  // namespace cfdi::pac::mysuite
