#include "platform/runtime/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>

namespace runtime::detail {

namespace {

void trimZeros(DecimalDigits& d) {
  const auto last = d.digits.find_last_not_of('0');
  d.digits.erase(last == std::string::npos ? 0 : last + 1);
  const auto first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
  } else {
    d.digits.erase(0, first);
    d.pointPosition -= static_cast<int>(first);
  }
  if (d.digits.empty()) {
    d.pointPosition = 0;
    d.negative = false;
  }
}

// Parses "[-]d[.ddd]e[+-]xx" as printed by printf or to_chars in scientific form.
DecimalDigits fromScientific(const char* text) {
  DecimalDigits d;
  const char* p = text;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  int exponent = 0;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      d.digits += *p;
    } else if (*p == 'e' || *p == 'E') {
      exponent = std::atoi(p + 1);
      break;
    }
  }
  d.pointPosition = exponent + 1;
  trimZeros(d);
  return d;
}

}  // namespace

DecimalDigits significantDigits(double value, int precision) {
  if (!std::isfinite(value) || value == 0) return {};
  // With 15 digits or more asked, a double's shortest text that has no more digits than asked
  // is the value rounded to that many: every decimal of 15 digits or fewer survives the trip
  // through a double, so the exact value lies closer to it than to any other decimal of that
  // many digits (a subnormal value, with fewer digits of its own, excepted). It is made without
  // the C library's formatting.
  if (precision >= 15 && std::fabs(value) >= std::numeric_limits<double>::min()) {
    DecimalDigits shortest = shortestDigits(value);
    if (static_cast<int>(shortest.digits.size()) <= precision) return shortest;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
  return fromScientific(buffer);
}

DecimalDigits shortestDigits(double value) {
  if (!std::isfinite(value) || value == 0) return {};
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific);
  *result.ptr = '\0';
  return fromScientific(buffer);
}

DecimalDigits digitsForRounding(double value, int decimals) {
  DecimalDigits d = significantDigits(value);
  if (d.pointPosition + decimals > 15) d = shortestDigits(value);
  return d;
}

DecimalDigits roundAt(DecimalDigits d, int decimals, Tie tie) {
  const long keep = static_cast<long>(d.pointPosition) + decimals;
  if (keep >= static_cast<long>(d.digits.size())) return d;
  if (keep < 0) return {};
  const std::size_t k = static_cast<std::size_t>(keep);
  const char first = d.digits[k];
  const bool restZero = d.digits.find_first_not_of('0', k + 1) == std::string::npos;
  bool up = first > '5' || (first == '5' && !restZero);
  if (first == '5' && restZero) {
    const bool lastEven = k == 0 || (d.digits[k - 1] - '0') % 2 == 0;
    up = tie == Tie::awayFromZero || !lastEven;
  }
  d.digits.erase(k);
  if (up) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointPosition;
    } else {
      ++d.digits[i - 1];
    }
  }
  trimZeros(d);
  return d;
}

double toDouble(const DecimalDigits& d) {
  if (d.isZero()) return 0.0;
  std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.pointPosition);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string integerPart(const DecimalDigits& d) {
  if (d.pointPosition <= 0) return "0";
  const auto n = static_cast<std::size_t>(d.pointPosition);
  if (n <= d.digits.size()) return d.digits.substr(0, n);
  return d.digits + std::string(n - d.digits.size(), '0');
}

std::string fractionPart(const DecimalDigits& d, int decimals) {
  std::string out;
  for (int i = 0; i < decimals; ++i) {
    const long index = static_cast<long>(d.pointPosition) + i;
    out += index >= 0 && index < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
  }
  return out;
}

}  // namespace runtime::detail
