#pragma once
// Whole numbers in Spanish words, the form fiscal documents carry their totals in. Three
// fragments come from the host's translation table and are asked for only when needed; where
// the host has no text for one, its fixed words stand in ("cien", "un millón", "y").

#include <cstdint>
#include <functional>
#include <string>

#include "platform/automation/variant.h"

namespace core {

// The fixed word of a value (0..30, round tens, hundreds, 1000 and 1000000), "" for others.
std::string numberWord(std::int32_t value);

// Ids of the translated fragments.
inline constexpr int HundredTextId = 6050;     // exactly one hundred
inline constexpr int OneMillionTextId = 6051;  // a single leading million
inline constexpr int TensJoinerTextId = 6052;  // between a tens word and a units word

using FragmentSource = std::function<std::string(int id)>;

// The words of the integer part followed, when there are cents, by "PESOS nn/100)"; "" when the
// number has no words. Numbers up to fifteen integer digits are written: past seven digits the
// millions are counted as any other number ("mil millones") up to a million millions, which
// is a billion ("un billón", "dos billones").
std::string numberToWords(const automation::Variant& number, const FragmentSource& fragments);

}  // namespace core
