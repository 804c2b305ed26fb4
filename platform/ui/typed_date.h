#pragma once
// A date as a clerk types it into a date field: day, month and year in the regional order with
// "/", "-", "." or blanks between them ("5/11/2026", "05-11-26"), year first when it has four
// digits ("2026-11-05"), the digits alone ("05112026", "051126"), or a month written as a word
// ("5 de noviembre de 2026"). A two-digit year is 2000-2029 for 00-29 and 1930-1999 for 30-99,
// as everywhere in the system. What the clerk typed is kept only when it names a day that the
// host's database holds on every engine it runs on; otherwise the field refuses it with a
// sentence that says why and how to write it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/runtime/date.h"

namespace ui {

struct TypedDate {
    std::optional<runtime::Date> date;  // the day read, at midnight
    std::string refusal;                // when there is none: why, in the clerk's words
};

// `caption` is what the window calls the field ("Fecha"), named in the refusal.
TypedDate readTypedDate(std::string_view typed, std::string_view caption);

// The first and the last year a date field keeps: the server engines' date columns begin in
// 1753, and no engine goes past 9999.
inline constexpr int EarliestYear = 1753;
inline constexpr int LatestYear = 9999;

// What a date field shows for its value: the regional short date; nothing for Null or Empty.
std::string dateFieldText(const automation::Variant& value);

}  // namespace ui
