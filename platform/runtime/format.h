#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/date.h"

// The original language's Format function.
//
// Numbers: "0" and "#" digit placeholders, "." decimal point, "," grouping (or, right before the
// decimal point, scaling by 1000), "%", "E+"/"E-" exponents, literals in double quotes or after
// a backslash, up to four sections "positive;negative;zero;null". Named formats: "General
// Number", "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No", "True/False",
// "On/Off". An empty mask gives numberToText. A mask made only of date parts formats the number
// as a date serial.
//
// Dates: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm, q, y yy yyyy, h hh, n nn, s ss, c,
// ttttt, AM/PM am/pm A/P a/p AMPM; letters in any case; "m" right after an hour part means
// minutes. Named formats: "General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
// "Medium Time", "Short Time". Separators and names come from the current regional settings.
namespace runtime {

std::string format(double value, std::string_view mask);
std::string format(Date value, std::string_view mask);

}  // namespace runtime
