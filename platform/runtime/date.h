#pragma once

#include <compare>
#include <functional>
#include <stdexcept>

// Dates as the original language kept them: a double counting days from 1899-12-30, the time of
// day as the fraction. Before day 0 the integer part counts backwards while the fraction still
// moves forward through the day (-1.25 is 1899-12-29 06:00).
namespace runtime {

struct Date {
  double serial = 0;
  auto operator<=>(const Date&) const = default;
};

// A serial outside 1 January 100 .. 31 December 9999 names no date: anything that needs its
// calendar parts (toCivil, formatting, weekday...) throws this, whose text is "Overflow".
struct Overflow : std::overflow_error {
  Overflow() : std::overflow_error("Overflow") {}
};
bool inDateRange(Date);

struct CivilDateTime {
  int year, month, day, hour, minute, second;
};

// Out-of-range parts carry over as DateSerial/TimeSerial do: month 13 is January of the next
// year, day 0 the last day of the previous month, hour 24 the next day.
Date fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
CivilDateTime toCivil(Date);  // time rounded to the nearest second

Date dateOnly(Date);
double timeOfDay(Date);  // 0 <= t < 1, also for dates before day 0

Date addDays(Date, double n);
Date addWeeks(Date, int n);
Date addMonths(Date, int n);  // day clamped to the end of the target month
Date addYears(Date, int n);   // 29 February moves to 28 February

int lastDayOfMonth(int year, int month);
int dayOfYear(Date);
int weekday(Date);     // 1 = Sunday .. 7 = Saturday
int weekOfYear(Date);  // weeks start on Sunday; the week holding 1 January is week 1
int quarter(Date);
long dayDifference(Date from, Date to);  // day boundaries crossed, negative when to < from

// The clock is process wide and replaceable so that tests and the host can fix "now".
using Clock = std::function<Date()>;
Date now();
Date today();
void setClock(Clock);
void resetClock();

}  // namespace runtime
