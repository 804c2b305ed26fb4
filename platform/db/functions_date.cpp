// Dates and Format. A date that a function gives back is stored text, like a date column.
#include <cmath>

#include "platform/automation/error.h"
#include "platform/db/functions_impl.h"
#include "platform/db/sql_tokens.h"
#include "platform/db/values.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"

namespace db::fn {

runtime::Date asDate(const Variant& v) {
    if (v.isNull()) automation::raiseInvalidUseOfNull();
    if (const auto* s = v.get<std::string>())
        if (auto d = detail::dateFromStorage(*s)) return *d;
    return v.toDate();
}

namespace {

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval interval(const Variant& v) {
    const std::string s = asText(v);
    using detail::iequals;
    if (iequals(s, "yyyy")) return Interval::Year;
    if (iequals(s, "q")) return Interval::Quarter;
    if (iequals(s, "m")) return Interval::Month;
    if (iequals(s, "y")) return Interval::DayOfYear;
    if (iequals(s, "d")) return Interval::Day;
    if (iequals(s, "w")) return Interval::Weekday;
    if (iequals(s, "ww")) return Interval::Week;
    if (iequals(s, "h")) return Interval::Hour;
    if (iequals(s, "n")) return Interval::Minute;
    if (iequals(s, "s")) return Interval::Second;
    invalidCall();
}

Variant civilPart(const Args& a, int runtime::CivilDateTime::*part) {
    if (a[0].isNull()) return Variant::null();
    return Variant(static_cast<std::int32_t>(runtime::toCivil(asDate(a[0])).*part));
}

// Whole days from day 0, counting boundaries as DateDiff does.
long dayIndex(runtime::Date d) { return runtime::dayDifference(runtime::Date{0}, d); }

long secondIndex(runtime::Date d) {
    const runtime::CivilDateTime c = runtime::toCivil(d);
    return dayIndex(d) * 86400L + c.hour * 3600L + c.minute * 60L + c.second;
}

// The first day of d's week, weeks starting on `firstDay` (1 = Sunday).
runtime::Date weekStart(runtime::Date d, int firstDay) {
    const int back = (runtime::weekday(d) - firstDay + 7) % 7;
    return runtime::addDays(runtime::dateOnly(d), -back);
}

int firstDayOfWeek(const Args& a, std::size_t index) {
    if (index >= a.size() || a[index].isNull()) return 1;
    const long f = a[index].toLong();
    if (f < 0 || f > 7) invalidCall();
    return f == 0 ? 1 : static_cast<int>(f);
}

}  // namespace

Variant now(const Args&) { return Variant(runtime::now()); }
Variant date(const Args&) { return Variant(runtime::today()); }
Variant time(const Args&) { return Variant(runtime::Date{runtime::timeOfDay(runtime::now())}); }

Variant year(const Args& a) { return civilPart(a, &runtime::CivilDateTime::year); }
Variant month(const Args& a) { return civilPart(a, &runtime::CivilDateTime::month); }
Variant day(const Args& a) { return civilPart(a, &runtime::CivilDateTime::day); }
Variant hour(const Args& a) { return civilPart(a, &runtime::CivilDateTime::hour); }
Variant minute(const Args& a) { return civilPart(a, &runtime::CivilDateTime::minute); }
Variant second(const Args& a) { return civilPart(a, &runtime::CivilDateTime::second); }

Variant weekday(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const int first = firstDayOfWeek(a, 1);
    return Variant(static_cast<std::int32_t>((runtime::weekday(asDate(a[0])) - first + 7) % 7 + 1));
}

// DateAdd(interval, number, date)
Variant dateadd(const Args& a) {
    if (a[2].isNull()) return Variant::null();
    const Interval what = interval(a[0]);
    const int n = a[1].isText() ? Variant(asNumber(a[1])).toLong() : a[1].toLong();
    const runtime::Date d = asDate(a[2]);
    const runtime::CivilDateTime c = runtime::toCivil(d);
    switch (what) {
    case Interval::Year: return Variant(runtime::addYears(d, n));
    case Interval::Quarter: return Variant(runtime::addMonths(d, 3 * n));
    case Interval::Month: return Variant(runtime::addMonths(d, n));
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return Variant(runtime::addDays(d, n));
    case Interval::Week: return Variant(runtime::addWeeks(d, n));
    case Interval::Hour: return Variant(runtime::fromCivil(c.year, c.month, c.day, c.hour + n, c.minute, c.second));
    case Interval::Minute: return Variant(runtime::fromCivil(c.year, c.month, c.day, c.hour, c.minute + n, c.second));
    case Interval::Second: return Variant(runtime::fromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second + n));
    }
    invalidCall();
}

// DateDiff(interval, date1, date2[, firstdayofweek]): boundaries crossed from date1 to date2.
Variant datediff(const Args& a) {
    if (a[1].isNull() || a[2].isNull()) return Variant::null();
    const Interval what = interval(a[0]);
    const runtime::Date d1 = asDate(a[1]), d2 = asDate(a[2]);
    const runtime::CivilDateTime c1 = runtime::toCivil(d1), c2 = runtime::toCivil(d2);
    long r = 0;
    switch (what) {
    case Interval::Year: r = c2.year - c1.year; break;
    case Interval::Quarter: r = (c2.year * 4L + (c2.month - 1) / 3) - (c1.year * 4L + (c1.month - 1) / 3); break;
    case Interval::Month: r = (c2.year * 12L + c2.month) - (c1.year * 12L + c1.month); break;
    case Interval::DayOfYear:
    case Interval::Day: r = runtime::dayDifference(d1, d2); break;
    case Interval::Weekday: r = runtime::dayDifference(d1, d2) / 7; break;
    case Interval::Week: {
        const int first = firstDayOfWeek(a, 3);
        r = runtime::dayDifference(weekStart(d1, first), weekStart(d2, first)) / 7;
        break;
    }
    case Interval::Hour: r = secondIndex(d2) / 3600 - secondIndex(d1) / 3600; break;
    case Interval::Minute: r = secondIndex(d2) / 60 - secondIndex(d1) / 60; break;
    case Interval::Second: r = secondIndex(d2) - secondIndex(d1); break;
    }
    return Variant(static_cast<std::int32_t>(r));
}

Variant datepart(const Args& a) {
    if (a[1].isNull()) return Variant::null();
    const Interval what = interval(a[0]);
    const runtime::Date d = asDate(a[1]);
    const runtime::CivilDateTime c = runtime::toCivil(d);
    switch (what) {
    case Interval::Year: return Variant(std::int32_t{c.year});
    case Interval::Quarter: return Variant(static_cast<std::int32_t>(runtime::quarter(d)));
    case Interval::Month: return Variant(std::int32_t{c.month});
    case Interval::DayOfYear: return Variant(static_cast<std::int32_t>(runtime::dayOfYear(d)));
    case Interval::Day: return Variant(std::int32_t{c.day});
    case Interval::Weekday: return weekday({a[1], a.size() > 2 ? a[2] : Variant()});
    case Interval::Week: return Variant(static_cast<std::int32_t>(runtime::weekOfYear(d)));
    case Interval::Hour: return Variant(std::int32_t{c.hour});
    case Interval::Minute: return Variant(std::int32_t{c.minute});
    case Interval::Second: return Variant(std::int32_t{c.second});
    }
    invalidCall();
}

Variant dateserial(const Args& a) {
    for (const Variant& v : a)
        if (v.isNull()) return Variant::null();
    return Variant(runtime::fromCivil(static_cast<int>(asNumber(a[0])), static_cast<int>(asNumber(a[1])),
                                      static_cast<int>(asNumber(a[2]))));
}

Variant timeserial(const Args& a) {
    for (const Variant& v : a)
        if (v.isNull()) return Variant::null();
    return Variant(runtime::fromCivil(1899, 12, 30, static_cast<int>(asNumber(a[0])), static_cast<int>(asNumber(a[1])),
                                      static_cast<int>(asNumber(a[2]))));
}

Variant datevalue(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(runtime::dateOnly(asDate(a[0])));
}

Variant timevalue(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    return Variant(runtime::Date{runtime::timeOfDay(asDate(a[0]))});
}

Variant cdate(const Args& a) { return Variant(asDate(a[0])); }

Variant isdate(const Args& a) {
    if (a[0].isNull()) return Variant(false);
    if (const auto* s = a[0].get<std::string>())
        return Variant(detail::dateFromStorage(*s).has_value() || runtime::parseDate(*s).has_value());
    return Variant(a[0].type() == automation::VarType::Date);
}

// Format(value[, mask]): numbers and numeric text as numbers, dates and date text as dates,
// other text unchanged.
Variant format(const Args& a) {
    if (a[0].isNull()) return Variant::null();
    const std::string mask = a.size() > 1 && !a[1].isNull() ? asText(a[1]) : std::string();
    const Variant& v = a[0];
    if (const auto* s = v.get<std::string>()) {
        if (auto d = detail::dateFromStorage(*s)) return Variant(runtime::format(*d, mask));
        if (auto n = runtime::parseNumber(*s)) return Variant(runtime::format(*n, mask));
        if (auto d = runtime::parseDate(*s)) return Variant(runtime::format(*d, mask));
        return v;
    }
    if (v.type() == automation::VarType::Date) return Variant(runtime::format(*v.get<runtime::Date>(), mask));
    if (v.type() == automation::VarType::Bytes) return Variant(v.toText());
    return Variant(runtime::format(v.toDouble(), mask));
}

}  // namespace db::fn
