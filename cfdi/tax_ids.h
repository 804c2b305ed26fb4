#pragma once
// Sellaro's form check of an RFC, stricter about "Ñ" and "&" by position than Orrick's
// (core/tax_ids.h), and deliberately a separate operation. Neither a check digit nor the date
// part is verified. The GLN check is the same in both components: core::validGln.

#include <string_view>

namespace cfdi {

// Upper-cased, every "-" and blank removed, then one of:
//   13 characters (a person): [A-ZÑ&] [A-ZÑ] [A-Z] [A-ZÑ] 6 digits [0-9A-Z]{2} [0-9A]
//   12 characters (a company): [A-Z&Ñ] [A-Z&Ñ] [A-ZÑ] or [A-Z&Ñ] [A-ZÑ] [A-Z&Ñ],
//                              then 6 digits [0-9A-Z]{2} [0-9A]
// "Ñ" is the one upper-case letter beyond A to Z that counts.
bool validRfc(std::string_view rfc);

}  // namespace cfdi
