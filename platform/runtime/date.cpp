#include "platform/runtime/date.h"

#include <cmath>

namespace runtime {

namespace {

constexpr double secondsPerDay = 86400.0;

long floorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long floorMod(long a, long b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long daysFromCivil(long y, int m, int d) {
  y -= m <= 2;
  const long era = floorDiv(y, 400);
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int& year, int& month, int& day) {
  z += 719468;
  const long era = floorDiv(z, 146097);
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

const long epochOffset = daysFromCivil(1899, 12, 30);

// The serial's day number; the integer part counts toward zero.
long dayNumber(Date d) {
  if (!inDateRange(d)) throw Overflow();
  return static_cast<long>(std::trunc(d.serial));
}

// Serials before day 0 run backwards by day but forwards within the day; a linear count of days
// makes arithmetic simple: -1.25 (29 Dec 1899 06:00) is -0.75.
double toLinear(Date d) {
  const double day = std::trunc(d.serial);
  const double time = std::fabs(d.serial - day);
  return day + time;
}

Date fromLinear(double linear) {
  const double day = std::floor(linear);
  const double time = linear - day;
  return Date{day >= 0 ? day + time : day - time};
}

Date fromDaysAndSeconds(long days, long seconds) {
  days += floorDiv(seconds, 86400);
  seconds = floorMod(seconds, 86400);
  return fromLinear(static_cast<double>(days) + seconds / secondsPerDay);
}

}  // namespace

bool inDateRange(Date d) {
  static const double first = static_cast<double>(daysFromCivil(100, 1, 1) - epochOffset);
  static const double last = static_cast<double>(daysFromCivil(9999, 12, 31) - epochOffset);
  return d.serial > first - 1 && d.serial < last + 1;  // NaN is in no range
}

Date fromCivil(int year, int month, int day, int hour, int minute, int second) {
  long y = year + floorDiv(month - 1, 12);
  const int m = static_cast<int>(floorMod(month - 1, 12)) + 1;
  const long days = daysFromCivil(y, m, 1) + (day - 1) - epochOffset;
  const long seconds = hour * 3600L + minute * 60L + second;
  return fromDaysAndSeconds(days, seconds);
}

CivilDateTime toCivil(Date d) {
  long days = dayNumber(d);
  long seconds = std::lround(timeOfDay(d) * secondsPerDay);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  CivilDateTime c{};
  civilFromDays(days + epochOffset, c.year, c.month, c.day);
  c.hour = static_cast<int>(seconds / 3600);
  c.minute = static_cast<int>(seconds / 60 % 60);
  c.second = static_cast<int>(seconds % 60);
  return c;
}

Date dateOnly(Date d) { return Date{std::trunc(d.serial) + 0.0}; }

double timeOfDay(Date d) { return std::fabs(d.serial - std::trunc(d.serial)); }

Date addDays(Date d, double n) { return fromLinear(toLinear(d) + n); }

Date addWeeks(Date d, int n) { return addDays(d, 7.0 * n); }

Date addMonths(Date d, int n) {
  const CivilDateTime c = toCivil(d);
  const long total = c.year * 12L + (c.month - 1) + n;
  const int year = static_cast<int>(floorDiv(total, 12));
  const int month = static_cast<int>(floorMod(total, 12)) + 1;
  const int day = std::min(c.day, lastDayOfMonth(year, month));
  const double time = timeOfDay(d);
  const double days = static_cast<double>(daysFromCivil(year, month, day) - epochOffset);
  return fromLinear(days + time);
}

Date addYears(Date d, int n) { return addMonths(d, 12 * n); }

int lastDayOfMonth(int year, int month) {
  const long y = year + floorDiv(month - 1, 12);
  const int m = static_cast<int>(floorMod(month - 1, 12)) + 1;
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : lengths[m - 1];
}

int dayOfYear(Date d) {
  const CivilDateTime c = toCivil(dateOnly(d));
  return static_cast<int>(daysFromCivil(c.year, c.month, c.day) - daysFromCivil(c.year, 1, 1)) + 1;
}

int weekday(Date d) {
  // Day 0 was a Saturday.
  return static_cast<int>(floorMod(dayNumber(d) + 6, 7)) + 1;
}

int weekOfYear(Date d) {
  const CivilDateTime c = toCivil(dateOnly(d));
  const int firstWeekday = weekday(fromCivil(c.year, 1, 1));
  return (dayOfYear(d) + firstWeekday - 2) / 7 + 1;
}

int quarter(Date d) { return (toCivil(d).month - 1) / 3 + 1; }

long dayDifference(Date from, Date to) { return dayNumber(to) - dayNumber(from); }

}  // namespace runtime
