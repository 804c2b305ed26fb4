#pragma once
// What the tax authority's schema and the PACs check of the figures of a CFDI 3.2, checked on
// the XML the component made, before it is sealed and sent:
// - every date in the schema's form: the voucher's fecha "yyyy-mm-ddThh:mm:ss", the customs
//   data's fecha "yyyy-mm-dd", each a real day and time;
// - every amount a decimal with "." and at most six decimals, every quantity a decimal;
// - the arithmetic, exactly: the lines' amounts add up to subTotal, each tax list to its total,
//   and subTotal - descuento + transferred - withheld taxes (the local ones of the local-taxes
//   complement included) to total.

#include <string>
#include <string_view>

#include "platform/xml/node.h"

namespace cfdi::model {

// An amount held in millionths as a decimal text of at least `minDecimals` decimals ("1925.60",
// "213.5455"), as messages name amounts.
std::string microsText(long long amount, int minDecimals = 2);

// The text is a date in the schema's form "yyyy-mm-dd" and a real day.
bool isSchemaDate(std::string_view text);

// Raises, in Spanish, at the first figure that does not hold: naming the element, the attribute
// and its value, or both amounts of a sum that does not add up.
void checkCfdiFigures(const xml::Node& root);

}  // namespace cfdi::model
