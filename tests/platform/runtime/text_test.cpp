#include <gtest/gtest.h>

#include "platform/runtime/text.h"
#include "tests/platform/runtime/locale_guard.h"

namespace {

using runtime::fromCivil;

class TextTest : public ::testing::Test {
 protected:
  LocaleGuard guard{locale::mexicanSpanish()};
};

TEST_F(TextTest, NumberToTextKeepsFifteenSignificantDigits) {
  struct Case { double value; const char* text; };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {1.5, "1.5"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1e16, "1E+16"},
      {-1.25e20, "-1.25E+20"},
      {0.00001, "0.00001"},
      {1.5e-20, "1.5E-20"},
      {2.0 / 3 * 1e-5, "6.66666666666667E-06"},
  };
  for (const Case& c : cases) EXPECT_EQ(runtime::numberToText(c.value), c.text) << c.value;
}

TEST_F(TextTest, SingleToTextKeepsSevenSignificantDigits) {
  EXPECT_EQ(runtime::singleToText(0.1f), "0.1");
  EXPECT_EQ(runtime::singleToText(1.0f / 3), "0.3333333");
  EXPECT_EQ(runtime::singleToText(1234567.0f), "1234567");
  EXPECT_EQ(runtime::singleToText(1e7f), "1E+07");
}

// The double of the digits a Single shows, whatever the regional separator.
TEST_F(TextTest, SingleAsDecimalIsTheDecimalTheSingleShows) {
  LocaleGuard comma(commaDecimalSettings());
  struct Case { float value; double decimal; };
  const Case cases[] = {{19.24f, 19.24}, {1.62f, 1.62}, {-20.86f, -20.86}, {0.1f, 0.1},
                        {1.0f / 3, 0.3333333}, {16.0f, 16}, {1e7f, 1e7}, {0.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(runtime::singleAsDecimal(c.value), c.decimal) << c.value;
}

TEST_F(TextTest, NumberToTextUsesTheRegionalDecimalSeparator) {
  LocaleGuard comma(commaDecimalSettings());
  EXPECT_EQ(runtime::numberToText(1234.5), "1234,5");
  EXPECT_EQ(runtime::numberToText(1.5e-20), "1,5E-20");
}

TEST_F(TextTest, DecimalTextIsThePlainSchemaDecimal) {
  struct Case { double value; int places; const char* text; };
  const Case cases[] = {
      {100.0 / 3, 6, "33.333333"},
      {166.666666666667, 6, "166.666667"},
      {1.0000005, 6, "1.000001"},    // half away from zero, on the decimal digits
      {-1.0000005, 6, "-1.000001"},
      {2.675, 2, "2.68"},
      {1000000, 6, "1000000"},
      {1e16, 6, "10000000000000000"},  // never an exponent
      {0.00000001, 6, "0"},
      {-0.0000001, 6, "0"},
      {12.5, 6, "12.5"},
      {0.1 + 0.2, 6, "0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(runtime::decimalText(c.value, c.places), c.text) << c.value;
  // The point is the schema's whatever the regional separator.
  LocaleGuard comma(commaDecimalSettings());
  EXPECT_EQ(runtime::decimalText(1234.5, 6), "1234.5");
}

TEST_F(TextTest, DateToTextShowsOnlyThePartsThereAre) {
  EXPECT_EQ(runtime::dateToText(fromCivil(2026, 12, 13)), "13/12/2026");
  EXPECT_EQ(runtime::dateToText(fromCivil(2026, 12, 13, 14, 5, 9)), "13/12/2026 14:05:09");
  EXPECT_EQ(runtime::dateToText(runtime::Date{0.25}), "06:00:00");
  EXPECT_EQ(runtime::dateToText(runtime::Date{0}), "00:00:00");
  LocaleGuard english(locale::unitedStatesEnglish());
  EXPECT_EQ(runtime::dateToText(fromCivil(2026, 12, 13, 14, 5, 9)), "12/13/2026 2:05:09 PM");
}

TEST_F(TextTest, ParseNumberAcceptsRegionalNumericText) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"1,234.5", 1234.5}, {"  -12.5 ", -12.5}, {"+3", 3},        {"1e3", 1000},     {"1.5E-2", 0.015},
      {".5", 0.5},         {"5.", 5},           {"-.5", -0.5},    {"$1,000.50", 1000.5}, {"-$5", -5},
      {"(5)", -5},         {"&HFF", 255},       {"&h10", 16},     {"&O17", 15},      {"1,2,3", 123},
      {"0", 0},            {"\t7\n", 7},
  };
  for (const Case& c : cases) {
    const auto parsed = runtime::parseNumber(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*parsed, c.value) << c.text;
  }
}

TEST_F(TextTest, ParseNumberRejectsWhatIsNotANumber) {
  for (const char* text : {"", "   ", "abc", "12abc", "1.2.3", "1e", "-", ".", "1 2", ",5", "1,", "&H", "&HG", "1e400", "$"}) {
    EXPECT_FALSE(runtime::parseNumber(text).has_value()) << '"' << text << '"';
  }
}

TEST_F(TextTest, ParseNumberFollowsTheRegionalSeparators) {
  LocaleGuard comma(commaDecimalSettings());
  EXPECT_EQ(runtime::parseNumber("1.234,5"), 1234.5);
  EXPECT_EQ(runtime::parseNumber("12,5"), 12.5);
  EXPECT_EQ(runtime::parseNumber("12.5"), 125);  // the point groups thousands here
}

TEST_F(TextTest, ParseDateReadsTheCommonShapes) {
  struct Case { const char* text; runtime::Date date; };
  const Case cases[] = {
      {"13/12/2026", fromCivil(2026, 12, 13)},
      {" 13-12-2026 ", fromCivil(2026, 12, 13)},
      {"2026-12-13", fromCivil(2026, 12, 13)},
      {"13/12/2026 14:05", fromCivil(2026, 12, 13, 14, 5)},
      {"13/12/2026 14:05:09", fromCivil(2026, 12, 13, 14, 5, 9)},
      {"2026-12-13T14:05:09", fromCivil(2026, 12, 13, 14, 5, 9)},
      {"13-dic-26", fromCivil(2026, 12, 13)},
      {"13 de diciembre de 2026", fromCivil(2026, 12, 13)},
      {"1/2/29", fromCivil(2029, 2, 1)},
      {"1/2/30", fromCivil(1930, 2, 1)},
      {"12/25/2026", fromCivil(2026, 12, 25)},  // no 25th month: read month first
      {"14:05", runtime::Date{fromCivil(1899, 12, 30, 14, 5).serial}},
      {"2:05 p.m.", runtime::Date{fromCivil(1899, 12, 30, 14, 5).serial}},
      {"12:30 AM", runtime::Date{fromCivil(1899, 12, 30, 0, 30).serial}},
  };
  for (const Case& c : cases) {
    const auto parsed = runtime::parseDate(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(parsed->serial, c.date.serial) << c.text;
  }
}

TEST_F(TextTest, ParseDateRejectsImpossibleDates) {
  for (const char* text : {"", "abc", "32/12/2026", "29/02/2025", "13/12/2026 25:00", "13/12", "12345678",
                           "13/12/2026 10:61", "13:00 p.m.", "1/2/3/4"}) {
    EXPECT_FALSE(runtime::parseDate(text).has_value()) << '"' << text << '"';
  }
}

TEST_F(TextTest, ParseDateFollowsTheRegionalOrder) {
  LocaleGuard english(locale::unitedStatesEnglish());
  EXPECT_EQ(runtime::parseDate("2/1/2026"), fromCivil(2026, 2, 1));
  EXPECT_EQ(runtime::parseDate("December 13, 2026"), fromCivil(2026, 12, 13));
}

TEST_F(TextTest, ValReadsTheLeadingNumberOnly) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"  12 34 ", 1234}, {"-5", -5},      {"- 5", -5},    {"1.5e2", 150}, {"1,5", 1},    {"12abc", 12},
      {"abc", 0},         {"", 0},         {".5", 0.5},    {"&H10", 16},   {"&HFFFF", -1}, {"&HFFFFF", 1048575},
      {"&O17", 15},       {"1e", 1},       {"1.2.3", 1.2}, {"+7", 7},      {"1e+", 1},    {"2d3", 2000},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(runtime::val(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(TextTest, ValIgnoresTheRegionalSeparators) {
  LocaleGuard comma(commaDecimalSettings());
  EXPECT_DOUBLE_EQ(runtime::val("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(runtime::val("1,5"), 1);
}

}  // namespace
