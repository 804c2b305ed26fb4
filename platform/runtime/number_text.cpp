#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>

#include "platform/locale/locale.h"
#include "platform/runtime/decimal_digits.h"
#include "platform/runtime/format.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

// The significant digits a single-precision value shows.
constexpr int SingleDigits = 7;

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

// Plain form only while it needs no more than `significantPlaces` digits, leading zeros after the
// point included; exponent form beyond.
std::string toText(double value, int significantPlaces) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  const detail::DecimalDigits d = detail::significantDigits(value, significantPlaces);
  if (d.isZero()) return "0";
  const std::string& separator = locale::current().decimalSeparator;
  const int size = static_cast<int>(d.digits.size());
  const int placesNeeded = d.pointPosition > 0 ? std::max(d.pointPosition, size) : size - d.pointPosition;
  if (d.pointPosition > significantPlaces || placesNeeded > significantPlaces) return exponentForm(d, separator);
  std::string out = d.negative ? "-" : "";
  out += detail::integerPart(d);
  const int decimals = size - d.pointPosition;
  if (decimals > 0) out += separator + detail::fractionPart(d, decimals);
  return out;
}

}  // namespace

std::string numberToText(double value) { return toText(value, 15); }

std::string singleToText(float value) { return toText(value, SingleDigits); }

double singleAsDecimal(float value) {
  if (!std::isfinite(value)) return value;
  // to_chars and from_chars ignore the C library's locale: the point is always ".".
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::general,
                                 SingleDigits).ptr;
  double decimal = 0;
  std::from_chars(buffer, end, decimal);
  return decimal;
}

std::string decimalText(double value, int maxDecimals) {
  if (!std::isfinite(value)) return toText(value, 15);
  maxDecimals = std::clamp(maxDecimals, 0, 15);
  const double rounded = roundHalfAwayFromZero(value, maxDecimals);
  // to_chars ignores the C library's locale, so the point is always ".".
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, maxDecimals).ptr;
  std::string out(buffer, end);
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

std::string dateToText(Date value) { return format(value, "General Date"); }

}  // namespace runtime
