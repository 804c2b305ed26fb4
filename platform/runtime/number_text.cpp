#include <cmath>
#include <cstdlib>

#include "platform/locale/locale.h"
#include "platform/runtime/decimal_digits.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

constexpr int significantPlaces = 15;

std::string exponentForm(const detail::DecimalDigits& d, const std::string& decimalSeparator) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out += decimalSeparator + d.digits.substr(1);
  const int exponent = d.pointPosition - 1;
  out += exponent < 0 ? "E-" : "E+";
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, "0");
  return out + digits;
}

}  // namespace

std::string numberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  const detail::DecimalDigits d = detail::significantDigits(value, significantPlaces);
  if (d.isZero()) return "0";
  const std::string& separator = locale::current().decimalSeparator;
  const int size = static_cast<int>(d.digits.size());
  // Plain form only while it needs no more than 15 digits, leading zeros after the point included.
  const int placesNeeded = d.pointPosition > 0 ? std::max(d.pointPosition, size) : size - d.pointPosition;
  if (d.pointPosition > significantPlaces || placesNeeded > significantPlaces) return exponentForm(d, separator);
  std::string out = d.negative ? "-" : "";
  out += detail::integerPart(d);
  const int decimals = size - d.pointPosition;
  if (decimals > 0) out += separator + detail::fractionPart(d, decimals);
  return out;
}

std::string dateToText(Date value) { return format(value, "General Date"); }

}  // namespace runtime
