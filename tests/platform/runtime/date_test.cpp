#include <gtest/gtest.h>

#include "platform/runtime/date.h"

#include <limits>

namespace {

using runtime::CivilDateTime;
using runtime::Date;
using runtime::fromCivil;
using runtime::toCivil;

void expectCivil(Date d, CivilDateTime want) {
  const CivilDateTime got = toCivil(d);
  EXPECT_EQ(got.year, want.year) << d.serial;
  EXPECT_EQ(got.month, want.month) << d.serial;
  EXPECT_EQ(got.day, want.day) << d.serial;
  EXPECT_EQ(got.hour, want.hour) << d.serial;
  EXPECT_EQ(got.minute, want.minute) << d.serial;
  EXPECT_EQ(got.second, want.second) << d.serial;
}

TEST(DateTest, SerialsMatchTheOriginalDateSystem) {
  struct Case { int y, m, d, h, n, s; double serial; };
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},       {1900, 1, 1, 0, 0, 0, 2},        {2000, 1, 1, 0, 0, 0, 36526},
      {2026, 12, 13, 0, 0, 0, 46369},   {2026, 12, 13, 18, 0, 0, 46369.75},
      // Before day 0 the day counts backwards but the time still runs forwards.
      {1899, 12, 29, 6, 0, 0, -1.25},   {1899, 12, 28, 18, 0, 0, -2.75},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(fromCivil(c.y, c.m, c.d, c.h, c.n, c.s).serial, c.serial) << c.y << "-" << c.m << "-" << c.d;
    expectCivil(Date{c.serial}, {c.y, c.m, c.d, c.h, c.n, c.s});
  }
  expectCivil(Date{-0.5}, {1899, 12, 30, 12, 0, 0});
}

// The calendar runs from 1 January 100 to 31 December 9999; a serial beyond it is an error, not
// a garbage date.
TEST(DateTest, SerialsBeyondTheCalendarOverflow) {
  expectCivil(fromCivil(100, 1, 1), {100, 1, 1, 0, 0, 0});
  expectCivil(fromCivil(9999, 12, 31, 23, 59, 59), {9999, 12, 31, 23, 59, 59});
  const double beyond[] = {fromCivil(99, 12, 31).serial, fromCivil(10000, 1, 1).serial, 1e300, -1e300,
                           std::numeric_limits<double>::quiet_NaN()};
  for (double serial : beyond) {
    EXPECT_FALSE(runtime::inDateRange(Date{serial})) << serial;
    EXPECT_THROW(toCivil(Date{serial}), runtime::Overflow) << serial;
    EXPECT_THROW(runtime::weekday(Date{serial}), runtime::Overflow) << serial;
  }
}

TEST(DateTest, OutOfRangePartsCarryOver) {
  struct Case { int y, m, d, h; CivilDateTime want; };
  const Case cases[] = {
      {2026, 13, 1, 0, {2027, 1, 1, 0, 0, 0}},   {2026, 0, 1, 0, {2025, 12, 1, 0, 0, 0}},
      {2026, 3, 0, 0, {2026, 2, 28, 0, 0, 0}},   {2024, 3, 0, 0, {2024, 2, 29, 0, 0, 0}},
      {2026, 1, 32, 0, {2026, 2, 1, 0, 0, 0}},   {2026, 12, 31, 24, {2027, 1, 1, 0, 0, 0}},
      {2026, 1, 1, -1, {2025, 12, 31, 23, 0, 0}}, {2026, -13, 1, 0, {2024, 11, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) expectCivil(fromCivil(c.y, c.m, c.d, c.h), c.want);
}

TEST(DateTest, ToCivilRoundsToTheSecondAcrossMidnight) {
  expectCivil(Date{46369.0 + 0.9999999999}, {2026, 12, 14, 0, 0, 0});
  expectCivil(fromCivil(2026, 12, 13, 23, 59, 59), {2026, 12, 13, 23, 59, 59});
}

TEST(DateTest, DatePartAndTimeOfDay) {
  EXPECT_EQ(runtime::dateOnly(Date{46369.75}), Date{46369});
  EXPECT_EQ(runtime::dateOnly(Date{-1.25}), Date{-1});
  EXPECT_DOUBLE_EQ(runtime::timeOfDay(Date{-1.25}), 0.25);
  EXPECT_DOUBLE_EQ(runtime::timeOfDay(Date{-0.5}), 0.5);
}

TEST(DateTest, AddMonthsClampsToTheEndOfTheMonth) {
  struct Case { Date from; int months; Date want; };
  const Case cases[] = {
      {fromCivil(2027, 1, 31), 1, fromCivil(2027, 2, 28)},
      {fromCivil(2024, 1, 31), 1, fromCivil(2024, 2, 29)},
      {fromCivil(2026, 3, 31), -1, fromCivil(2026, 2, 28)},
      {fromCivil(2026, 12, 31), 2, fromCivil(2027, 2, 28)},
      {fromCivil(2026, 5, 31), 1, fromCivil(2026, 6, 30)},
      {fromCivil(2026, 1, 15), -13, fromCivil(2024, 12, 15)},
      {fromCivil(2026, 1, 31, 10, 30), 1, fromCivil(2026, 2, 28, 10, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(runtime::addMonths(c.from, c.months), c.want) << c.from.serial << " + " << c.months;
  EXPECT_EQ(runtime::addYears(fromCivil(2024, 2, 29), 1), fromCivil(2025, 2, 28));
  EXPECT_EQ(runtime::addYears(fromCivil(2024, 2, 29), 4), fromCivil(2028, 2, 29));
}

TEST(DateTest, AddDaysAndWeeksKeepTheTime) {
  EXPECT_EQ(runtime::addDays(fromCivil(2026, 3, 15), 30), fromCivil(2026, 4, 14));
  EXPECT_EQ(runtime::addDays(fromCivil(2024, 2, 28), 1), fromCivil(2024, 2, 29));
  EXPECT_EQ(runtime::addWeeks(fromCivil(2026, 12, 25, 9, 15), 2), fromCivil(2027, 1, 8, 9, 15));
  EXPECT_EQ(runtime::addDays(fromCivil(2026, 12, 13, 6), 0.5), fromCivil(2026, 12, 13, 18));
  // Crossing day 0 in both directions: the time of day stays 06:00.
  EXPECT_DOUBLE_EQ(runtime::addDays(Date{-1.25}, 1).serial, 0.25);
  EXPECT_DOUBLE_EQ(runtime::addDays(Date{0.25}, -2).serial, -2.25);
}

TEST(DateTest, CalendarQueries) {
  EXPECT_EQ(runtime::lastDayOfMonth(2024, 2), 29);
  EXPECT_EQ(runtime::lastDayOfMonth(1900, 2), 28);
  EXPECT_EQ(runtime::lastDayOfMonth(2000, 2), 29);
  EXPECT_EQ(runtime::lastDayOfMonth(2026, 4), 30);
  EXPECT_EQ(runtime::lastDayOfMonth(2026, 13), 31);  // January of the next year
  EXPECT_EQ(runtime::dayOfYear(fromCivil(2024, 12, 31)), 366);
  EXPECT_EQ(runtime::dayOfYear(fromCivil(2026, 12, 13, 23)), 347);
  EXPECT_EQ(runtime::weekday(fromCivil(2026, 12, 13)), 1);  // Sunday
  EXPECT_EQ(runtime::weekday(Date{0}), 7);                  // Saturday
  EXPECT_EQ(runtime::weekday(Date{-1.25}), 6);
  EXPECT_EQ(runtime::quarter(fromCivil(2026, 10, 1)), 4);
}

TEST(DateTest, WeekOfYearStartsOnSundayWithTheWeekOfFirstJanuary) {
  struct Case { Date date; int week; };
  const Case cases[] = {
      {fromCivil(2022, 1, 1), 1},   {fromCivil(2022, 1, 2), 2},   {fromCivil(2022, 12, 31), 53},
      {fromCivil(2023, 1, 1), 1},   {fromCivil(2023, 1, 7), 1},   {fromCivil(2023, 1, 8), 2},
      {fromCivil(2020, 12, 31), 53}, {fromCivil(2026, 12, 13), 51}, {fromCivil(2027, 1, 2), 1},
      {fromCivil(2027, 1, 3), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(runtime::weekOfYear(c.date), c.week) << toCivil(c.date).year << "-" << toCivil(c.date).month << "-" << toCivil(c.date).day;
}

TEST(DateTest, DayDifferenceCountsDayBoundaries) {
  EXPECT_EQ(runtime::dayDifference(fromCivil(2026, 12, 13, 23, 59), fromCivil(2026, 12, 14, 0, 1)), 1);
  EXPECT_EQ(runtime::dayDifference(fromCivil(2026, 12, 14, 0, 1), fromCivil(2026, 12, 13, 23, 59)), -1);
  EXPECT_EQ(runtime::dayDifference(fromCivil(2026, 12, 13, 1), fromCivil(2026, 12, 13, 23)), 0);
  EXPECT_EQ(runtime::dayDifference(fromCivil(2024, 1, 1), fromCivil(2025, 1, 1)), 366);
  EXPECT_EQ(runtime::dayDifference(Date{-1.75}, Date{0.25}), 1);
}

TEST(DateTest, ClockCanBeReplacedAndRestored) {
  const Date fixed = fromCivil(2026, 12, 13, 14, 5, 9);
  runtime::setClock([fixed] { return fixed; });
  EXPECT_EQ(runtime::now(), fixed);
  EXPECT_EQ(runtime::today(), fromCivil(2026, 12, 13));
  runtime::resetClock();
  EXPECT_GE(toCivil(runtime::now()).year, 2024);
  EXPECT_NE(runtime::now(), fixed);
}

}  // namespace
