#include "platform/runtime/rounding.h"

#include <cmath>

#include "platform/runtime/decimal_digits.h"

namespace runtime {

namespace {

double roundDecimal(double value, int decimals, detail::Tie tie) {
  if (!std::isfinite(value)) return value;
  return detail::toDouble(detail::roundAt(detail::digitsForRounding(value, decimals), decimals, tie));
}

}  // namespace

double roundHalfAwayFromZero(double value, int decimals) {
  return roundDecimal(value, decimals, detail::Tie::awayFromZero);
}

double roundBankers(double value, int decimals) { return roundDecimal(value, decimals, detail::Tie::toEven); }

double fix(double value) { return std::trunc(value) + 0.0; }

double intFloor(double value) { return std::floor(value) + 0.0; }

}  // namespace runtime
