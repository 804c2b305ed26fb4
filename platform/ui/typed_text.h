#pragma once
// What a clerk types into a field, read as the clerk means it, the same in every presenter (the
// scripted fills, the terminal and the desktop).
//
// A list's entry: the entry whose text was typed whole, else the entry the text begins, else the
// entry one of whose words the text begins ("Promo" finds "P. Promo", "BBVA" finds "Cuenta
// BBVA"), letter case and accents set aside ("cuenta en dolares" finds "Cuenta en dólares"). The
// first of these steps that finds anything decides: one entry is that entry; several, or none at
// all, name no entry, and the text stays as typed for the field to refuse.
//
// A number: digits with the regional decimal separator and, between groups of three, its
// thousands separator, optionally signed; blanks around it aside. Anything else ("diez",
// "10 cajas", an empty text) is not a number: "1,500" is 1500, but "110,5" names no number
// the clerk meant (a comma not followed by exactly three digits groups no thousands). Every box
// and cell that takes a number reads it so.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The UTF-8 text as a search compares it: lower case, the accented Latin letters (ñ included)
// as their plain ones.
std::string foldedForSearch(std::string_view text);

struct TypedEntry {
    int entry = -1;                // the one entry named; -1 when none or several
    std::vector<int> candidates;   // the entries the deciding step found (several: ambiguous)
};
TypedEntry findTypedEntry(const std::vector<std::string>& entries, std::string_view typed);

// The entry meant by `typed`; -1 when none or several (an empty text means none).
int entryTyped(const std::vector<std::string>& entries, std::string_view typed);

// How a presenter shows a list: as the list itself, or as its entries numbered from 1 (the
// terminal), where the clerk can choose one by its number.
enum class Listing { Plain, Numbered };

// The sentence that refuses a text naming no single entry of the list `field`, for a box. The
// advice is one the clerk can follow where the list is shown as `listing` says: with numbered
// entries, a text that names several is told by their numbers, which tell apart entries that
// bear the same name as no more of it can.
std::string notAnEntry(std::string_view field, std::string_view typed, const std::vector<std::string>& entries,
                       Listing listing = Listing::Plain);
// The same, short, for the field itself to show beside the text.
std::string notAnEntryShort(std::string_view typed, const std::vector<std::string>& entries);

std::optional<double> typedNumber(std::string_view typed);
// What to type instead of a text that is no number ("escriba la cantidad en cifras ..."), which
// explains the thousands separator to one who typed it.
std::string numberAdvice(std::string_view typed);
// The sentence that refuses `typed` in the box `field`, which takes a number; empty for a number
// or for nothing typed (of which the window says what it needs).
std::string notANumber(std::string_view field, std::string_view typed);

}  // namespace ui
