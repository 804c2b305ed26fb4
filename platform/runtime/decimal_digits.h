#pragma once

#include <string>

// The decimal text of a double, as digits and the place of the decimal point, so that rounding
// and formatting work on the number as it is written rather than on its binary neighbour.
namespace runtime::detail {

// value = (negative ? -1 : 1) * 0.DIGITS * 10^pointPosition; no leading or trailing zeros in
// digits; zero has no digits.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int pointPosition = 0;

  bool isZero() const { return digits.empty(); }
};

enum class Tie { awayFromZero, toEven };

DecimalDigits significantDigits(double value, int precision = 15);
DecimalDigits shortestDigits(double value);  // the shortest text that reads back as the same double

// The digits to round at `decimals` places after the point: 15 significant digits when the
// rounding place lies within them, else the shortest round-trip text.
DecimalDigits digitsForRounding(double value, int decimals);

DecimalDigits roundAt(DecimalDigits, int decimals, Tie);

double toDouble(const DecimalDigits&);

// Integer digits ("0" when none) and exactly `decimals` fraction digits, without sign.
std::string integerPart(const DecimalDigits&);
std::string fractionPart(const DecimalDigits&, int decimals);

}  // namespace runtime::detail
