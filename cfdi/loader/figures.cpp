#include "cfdi/loader/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/runtime/rounding.h"

namespace cfdi::loader::figures {

namespace {

constexpr Micros PerUnit = 1000000;

__int128 power10(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

__int128 floorDiv128(__int128 a, __int128 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

Micros micros(double v) { return std::llround(runtime::roundHalfAwayFromZero(v, 6) * PerUnit); }

Micros cents(double v) { return roundedTo(v, 2); }

Micros roundedTo(double v, int decimals) {
    return std::llround(runtime::roundHalfAwayFromZero(v, decimals) * std::pow(10.0, decimals)) *
           static_cast<Micros>(power10(6 - decimals));
}

int decimalsOf(Micros amount) {
    int decimals = 6;
    for (Micros rest = std::llabs(amount); decimals > 0 && rest % 10 == 0; rest /= 10) --decimals;
    return decimals;
}

Micros unitOf(Micros amount) { return static_cast<Micros>(power10(6 - std::max(2, decimalsOf(amount)))); }

Micros toUnit(Micros amount, Micros unit) {
    const Micros units = (std::llabs(amount) + unit / 2) / unit;
    return (amount < 0 ? -units : units) * unit;
}

Micros toEvenUnit(Micros amount, Micros unit) {
    const Micros down = downToUnit(amount, unit), rest = amount - down;
    if (rest * 2 != unit) return toUnit(amount, unit);
    return (down / unit) % 2 == 0 ? down : down + unit;
}

Micros downToUnit(Micros amount, Micros unit) { return static_cast<Micros>(floorDiv128(amount, unit)) * unit; }

Micros upToUnit(Micros amount, Micros unit) { return -downToUnit(-amount, unit); }

Limits lineAmountLimits(double quantity, Micros unitValue, int amountDecimals) {
    const Micros quantityMicros = micros(quantity);
    const int dq = decimalsOf(quantityMicros), dv = decimalsOf(unitValue);
    const __int128 q = quantityMicros / static_cast<Micros>(power10(6 - dq));
    const __int128 v = unitValue / static_cast<Micros>(power10(6 - dv));
    // Each figure ± half its last digit: (2q ∓ 1)(2v ∓ 1) / (4 × 10^(dq+dv)), in units of the
    // amount's last digit.
    const __int128 denominator = 4 * power10(dq + dv);
    const __int128 scale = power10(amountDecimals);
    const __int128 lower = floorDiv128((2 * q - 1) * (2 * v - 1) * scale, denominator);
    const __int128 upper = -floorDiv128(-(2 * q + 1) * (2 * v + 1) * scale, denominator);
    const Micros unit = static_cast<Micros>(power10(6 - amountDecimals));
    return {static_cast<Micros>(lower) * unit, static_cast<Micros>(upper) * unit};
}

double value(Micros amount) { return static_cast<double>(amount) / PerUnit; }

}  // namespace cfdi::loader::figures
