#pragma once
// How the CFD road reads the loosely typed values of host and server rows: what counts as
// missing, how numbers are compared and how they are written into statement text.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"

namespace cfd {

// Null, Empty or the text of no characters: what the host stores for a value it does not
// have. A text of blanks is a value.
bool isBlank(const automation::Variant& value);

// Null in place of a blank value, any other value unchanged.
automation::Variant nullIfBlank(const automation::Variant& value);

// The original's "=" against a number: nullopt when the value is Null (it equals nothing),
// Empty equals 0; a text that is not a number raises a type mismatch.
std::optional<bool> equalsNumber(const automation::Variant& value, double number);
// The comparison as a plain test: Null is not equal.
bool isNumber(const automation::Variant& value, double number);

// A yes/no column as a test: Null and Empty are false.
bool isTrue(const automation::Variant& value);

// A document the server has received: handed over (2), issued (3), or whose cancellation is
// queued, under way or done (cancel status above 0). Its amounts are those the server holds (or
// those of a legal document) and are never rewritten here.
bool isWithServer(const automation::Variant& status, const automation::Variant& cancelStatus);

// ToNumber of the value as a 32-bit integer, half to even as the original's CLng; raises an
// overflow beyond 32 bits.
std::int32_t wholeNumber(const automation::Variant& value);

// A number as it goes into statement text: plain decimal with a point, whatever the regional
// settings ("12", "-2", "12.5").
std::string sqlNumber(double value);

using automation::clerkWords;
using automation::describeFailure;

}  // namespace cfd
