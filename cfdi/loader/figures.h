#pragma once
// Money as the CFDI writes it: exact decimals of at most six places, held as whole millionths
// so that sums add up exactly as the schema's arithmetic demands.

#include <optional>

namespace cfdi::loader::figures {

using Micros = long long;
inline constexpr Micros PerCent = 10000;

// The value to the millionth (half away from zero), the finest a CFDI amount carries.
Micros micros(double value);
// The value rounded to the cent (half away from zero), in millionths.
Micros cents(double value);
// The cents a value lies between: the one at or below it and the one at or above it.
Micros centBelow(Micros value);
Micros centAbove(Micros value);

// quantity × unit value, exactly; nothing when the product has more than six decimals.
std::optional<Micros> product(double quantity, Micros unitValue);

double value(Micros amount);

}  // namespace cfdi::loader::figures
