#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"

namespace locale {
struct Settings;
}

// Conversions between numbers, dates and text under the current regional settings.
namespace runtime {

// Up to 15 significant digits, no trailing zeros, the regional decimal separator; exponent form
// ("1E+16", "1.5E-20") when the plain form would need more than 15 digits.
std::string numberToText(double);

// The same for a single-precision value: 7 significant digits ("1E+07" beyond), so that 0.1f
// reads "0.1" and not the digits of its binary neighbour.
std::string singleToText(float);

// The decimal a single-precision value shows (its 7 significant digits), as the double nearest
// it: 19.24f is 19.2399997711182 in double precision, and 19.24 here. Sums and stored copies of a
// Single take this, so that no digit the value never showed creeps in.
double singleAsDecimal(float);

// The plain decimal form that XML schemas' xs:decimal takes: "." as the point whatever the
// regional settings, no exponent, no thousands separators, rounded half away from zero to at
// most `maxDecimals` decimals, trailing zeros dropped ("166.666667", "-0.5", "1000000").
std::string decimalText(double value, int maxDecimals);

// Short date; short date + " " + long time when there is a time; the time alone when the date
// part is day 0.
std::string dateToText(Date);

// Numeric text under the regional separators: surrounding blanks, a sign, a leading currency
// symbol, thousands separators in the integer part, one decimal separator, an exponent, "(5)"
// for -5, "&H"/"&O" literals. Anything else (empty text included) gives nullopt.
std::optional<double> parseNumber(std::string_view);

// Date text: day, month and year in the order of the regional short date (with "/", "-" or "."),
// "yyyy-mm-dd", month names, an optional time "hh:nn[:ss]" with an optional AM/PM designator,
// ISO "yyyy-mm-ddThh:nn:ss", or a time alone. Two-digit years: 00-29 are 20xx, 30-99 are 19xx.
std::optional<Date> parseDate(std::string_view);
// Day, month and year as the regional short date orders them: "dmy", "mdy" or "ymd".
std::string shortDateOrder(const locale::Settings&);

// The leading number of the text, whatever follows: "." is always the decimal point, blanks
// anywhere are skipped, "&H"/"&O" literals; no number gives 0.
double val(std::string_view);

}  // namespace runtime
