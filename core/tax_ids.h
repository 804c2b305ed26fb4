#pragma once
// Form checks of the Mexican taxpayer code (RFC) and of a GS1 location number (GLN). Neither
// computes a check digit.

#include <string_view>

namespace core {

// Upper-cased, without "-" and blanks: 13 characters of a person (LLLL DDDDDD XX V) or 12 of a
// company (L L& L DDDDDD XX V, or L L L& ...); a 13-character text whose first 12 characters
// form a company code passes too. This is Orrick's check: Sellaro's admits "Ñ" and "&" in other
// positions and is a separate operation.
bool validRfc(std::string_view rfc);

// Exactly 13 digits, taken as given.
bool validGln(std::string_view gln);

}  // namespace core
