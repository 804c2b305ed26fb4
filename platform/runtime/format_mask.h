#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the number and date formatters share about masks.
namespace runtime::detail {

// Sections separated by ";" outside quotes and escapes.
std::vector<std::string> splitSections(std::string_view mask);

// Whether a mask, outside its literals ("quoted", \x), holds digit placeholders or date parts:
// tells a number mask from a date mask.
bool hasDigitPlaceholders(std::string_view mask);
bool hasDateParts(std::string_view mask);

// A named format ("General Number", "Yes/No", "Currency", "Short Date"...), recognised in any
// case and with blanks around it; nullopt for any other text, which is a mask of its own.
struct NamedFormat {
  enum class Kind { generalNumber, boolean, numberMask, dateMask } kind;
  std::string mask;           // numberMask, dateMask: the mask it stands for under the current settings
  std::string whenTrue, whenFalse;  // boolean: the two words
};
std::optional<NamedFormat> namedFormat(std::string_view name);

// The formatters proper, for a mask that is not a name. Neither calls back into format(), nor
// into the other: whether a mask formats a number or a date is decided once, by the caller.
std::string formatNumberMask(double value, std::string_view mask);
std::string formatDateMask(double serial, std::string_view mask);

// Whether a mask that is not a name formats a number (true) or a date serial (false): a mask
// made only of date parts is a date mask for a number, and one made only of digit placeholders
// is a number mask for a date.
bool formatsAsNumber(std::string_view mask, bool valueIsDate);

// A value under a named format.
std::string formatNamed(double value, const NamedFormat& named);

std::string lowerAscii(std::string_view);

}  // namespace runtime::detail
