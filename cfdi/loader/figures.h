#pragma once
// Money as the CFDI writes it: exact decimals of at most six places, held as whole millionths
// so that sums add up exactly as the schema's arithmetic demands.

#include <string>

namespace cfdi::loader::figures {

using Micros = long long;
inline constexpr Micros PerCent = 10000;

// The value to the millionth (half away from zero), the finest a CFDI amount carries.
Micros micros(double value);
// The value rounded to the cent (half away from zero), in millionths.
Micros cents(double value);
// The value rounded to `decimals` places (0 to 6, half away from zero), in millionths.
Micros roundedTo(double value, int decimals);
// How many decimals the amount is written with (0 to 6).
int decimalsOf(Micros amount);
// The unit of the amount's last decimal, the cent at the coarsest: the precision it was kept in.
Micros unitOf(Micros amount);
// The amount to a whole number of `unit`s: the nearest (half away from zero), the one at or
// below it, the one at or above it.
Micros toUnit(Micros amount, Micros unit);
// The amount to the nearest whole number of `unit`s, a half to the even one.
Micros toEvenUnit(Micros amount, Micros unit);
Micros downToUnit(Micros amount, Micros unit);
Micros upToUnit(Micros amount, Micros unit);

// The amounts the authority accepts for a line of that quantity and unit value written with
// `amountDecimals` decimals: from (quantity - half its last digit) × (unit value - half its
// last digit), cut down, to (quantity + half) × (unit value + half), raised; the decimals of
// quantity and unit value are those they are written with.
struct Limits {
    Micros lower, upper;
};
Limits lineAmountLimits(double quantity, Micros unitValue, int amountDecimals);

double value(Micros amount);

}  // namespace cfdi::loader::figures
