#pragma once
// Document numbers built from a number format: "N" digits of the counter, "D", "M", "Y"
// characters of today's date, "/" and "-" as written, anything else copied from the previous
// number at the same position.

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The whole number written in decimal digits from the 1-based character position onwards
// (leading zeros ignored), 0 when there is none. Raises Overflow beyond 32 bits and "Invalid
// procedure call" for a position below 1.
std::int32_t getNumeric(std::string_view text, int position);

// The next number: date letters filled from today's date (the clock of platform/runtime, read
// for each letter), every run of exactly as many "N" as the format's first run replaced by the
// counter zero-padded to that width (never cut). Raises when the format holds no "N".
std::string getFormatedNumber(std::string_view format, std::string_view lastNumber, std::int32_t nextNumber);

}  // namespace core
