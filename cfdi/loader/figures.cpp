#include "cfdi/loader/figures.h"

#include <cmath>

#include "platform/runtime/rounding.h"

namespace cfdi::loader::figures {

namespace {

constexpr Micros PerUnit = 1000000;

Micros floorDiv(Micros a, Micros b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

Micros micros(double v) { return std::llround(runtime::roundHalfAwayFromZero(v, 6) * PerUnit); }

Micros cents(double v) { return std::llround(runtime::roundHalfAwayFromZero(v, 2) * 100) * PerCent; }

Micros centBelow(Micros v) { return floorDiv(v, PerCent) * PerCent; }

Micros centAbove(Micros v) { return -centBelow(-v); }

std::optional<Micros> product(double quantity, Micros unitValue) {
    const __int128 exact = static_cast<__int128>(micros(quantity)) * unitValue;  // in 10^-12
    if (exact % PerUnit != 0) return std::nullopt;
    return static_cast<Micros>(exact / PerUnit);
}

double value(Micros amount) { return static_cast<double>(amount) / PerUnit; }

}  // namespace cfdi::loader::figures
