#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/format.h"
#include "tests/platform/runtime/locale_guard.h"

namespace {

using runtime::format;
using runtime::fromCivil;

class FormatTest : public ::testing::Test {
 protected:
  LocaleGuard guard{locale::mexicanSpanish()};
};

TEST_F(FormatTest, NumberMasks) {
  struct Case { double value; const char* mask; const char* text; };
  const Case cases[] = {
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {0.5, "#,##0.00", "0.50"},
      {-1234.5, "Standard", "-1,234.50"},
      {0, "standard", "0.00"},
      {1234.5, "Fixed", "1234.50"},
      {1234.5, "Currency", "$1,234.50"},
      {-1234.5, "Currency", "-$1,234.50"},
      {0.1234, "Percent", "12.34%"},
      {12.5, "0.00%", "1250.00%"},
      {1234.5, "General Number", "1234.5"},
      {1234.5, "", "1234.5"},
      {3, "Yes/No", "Yes"},
      {0, "True/False", "False"},
      {0.125, "0.00", "0.13"},
      {1.005, "0.00", "1.01"},
      {12.5, "0.00", "12.50"},
      {5, "0.##", "5."},
      {5.5, "0.##", "5.5"},
      {5.555, "#.##", "5.56"},
      {0.25, "#.00", ".25"},
      {0, "#", ""},
      {13, "000", "013"},
      {2005013, "000", "2005013"},
      {1, "0000000000", "0000000001"},
      {42, "00000", "00042"},
      {1e20, "#,##0", "100,000,000,000,000,000,000"},
      {1234567, "#,##0,", "1,235"},
      {1234567, "0.00E+00", "1.23E+06"},
      {0.000123, "0.0E-00", "1.2E-04"},
      {1234, "0.0e-00", "1.2e03"},
      {9.999, "0.00E+00", "1.00E+01"},
      {5551234567.0, "(###) ###-####", "(555) 123-4567"},
      {5, "$#,##0.00", "$5.00"},
      {-5, "$#,##0.00", "-$5.00"},
      {12.5, "\"Total: \"0.00", "Total: 12.50"},
      {7, "\\#0", "#7"},
      {-0.001, "0.00", "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value, c.mask), c.text) << c.value << " with " << c.mask;
}

TEST_F(FormatTest, NumberSectionsPickPositiveNegativeAndZero) {
  struct Case { double value; const char* mask; const char* text; };
  const Case cases[] = {
      {5, "0;(0)", "5"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);\"cero\"", "cero"},
      {-5, "0.00;;\"cero\"", "-5.00"},  // an empty section borrows the first, sign included
      {0, "0.00;;\"cero\"", "cero"},
      {5, "0;;\"cero\"", "5"},
      {1.5, "0.0;-0.0;\"-\"", "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value, c.mask), c.text) << c.value << " with " << c.mask;
}

TEST_F(FormatTest, NumberMasksUseTheRegionalSeparators) {
  LocaleGuard comma(commaDecimalSettings());
  EXPECT_EQ(format(1234567.891, "#,##0.00"), "1.234.567,89");
  EXPECT_EQ(format(1234.5, "Standard"), "1.234,50");
  EXPECT_EQ(format(1.5, ""), "1,5");
}

TEST_F(FormatTest, DateMasks) {
  const runtime::Date date = fromCivil(2026, 12, 13, 14, 5, 9);  // a Sunday
  struct Case { const char* mask; const char* text; };
  const Case cases[] = {
      {"dd/mm/yyyy", "13/12/2026"},
      {"d/m/yy", "13/12/26"},
      {"YYYY-MM-DD", "2026-12-13"},
      {"dddd d \"de\" mmmm", "domingo 13 de diciembre"},
      {"ddd mmm", "dom dic"},
      {"ddddd", "13/12/2026"},
      {"dddddd", "domingo, 13 de diciembre de 2026"},
      {"Medium Date", "13-dic-26"},
      {"Long Date", "domingo, 13 de diciembre de 2026"},
      {"Short Date", "13/12/2026"},
      {"Long Time", "14:05:09"},
      {"Short Time", "14:05"},
      {"General Date", "13/12/2026 14:05:09"},
      {"c", "13/12/2026 14:05:09"},
      {"ttttt", "14:05:09"},
      {"hh:mm", "14:05"},  // "m" after the hour is minutes
      {"mm:ss", "05:09"},
      {"h:nn AM/PM", "2:05 PM"},
      {"h:nn am/pm", "2:05 pm"},
      {"h:nn a/p", "2:05 p"},
      {"h AMPM", "2 p.m."},
      {"y", "347"},
      {"yy", "26"},
      {"ww", "51"},
      {"w", "1"},
      {"q", "4"},
      {"\\d\\d \"mm\"", "dd mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(date, c.mask), c.text) << c.mask;
}

TEST_F(FormatTest, DateMasksWithoutLeadingZerosAndAroundMidnight) {
  const runtime::Date date = fromCivil(2027, 1, 6, 0, 30, 0);  // a Wednesday
  EXPECT_EQ(format(date, "d/m/yyyy"), "6/1/2027");
  EXPECT_EQ(format(date, "dddd"), "miércoles");
  EXPECT_EQ(format(date, "h:nn AM/PM"), "12:30 AM");
  EXPECT_EQ(format(date, "hh:nn"), "00:30");
  EXPECT_EQ(format(fromCivil(2027, 1, 9), "ddd"), "sáb");
}

TEST_F(FormatTest, DateNamesFollowTheRegionalSettings) {
  LocaleGuard english(locale::unitedStatesEnglish());
  const runtime::Date date = fromCivil(2026, 12, 13, 14, 5, 9);
  EXPECT_EQ(format(date, "mmmm d, yyyy"), "December 13, 2026");
  EXPECT_EQ(format(date, "ddd"), "Sun");
  EXPECT_EQ(format(date, "Short Date"), "12/13/2026");
  EXPECT_EQ(format(date, "Long Time"), "2:05:09 PM");
}

// A name with blanks around it is still that name, for a number and for a date alike; any path
// between the two formatters ends.
TEST_F(FormatTest, NamesAreRecognisedWithBlanksAround) {
  const runtime::Date date = fromCivil(2026, 12, 13, 18);
  struct Case { const char* mask; const char* number; const char* date; };
  const Case cases[] = {
      {" General Number", "12.5", "46369.75"},
      {"Yes/No ", "Yes", "Yes"},
      {" On/Off", "On", "On"},
      {" True/False ", "True", "True"},
      {" standard ", "12.50", "46,369.75"},
      {"  Short Date", "11/01/1900", "13/12/2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(12.5, c.mask), c.number) << "'" << c.mask << "'";
    EXPECT_EQ(format(date, c.mask), c.date) << "'" << c.mask << "'";
  }
  EXPECT_EQ(format(0.0, " Yes/No"), "No");
}

TEST_F(FormatTest, NumbersBeyondTheCalendarDoNotFormatAsDates) {
  for (const char* mask : {"dd/mm/yyyy", "Long Date", " General Date", "c"}) {
    EXPECT_THROW(format(1e12, mask), runtime::Overflow) << mask;
    EXPECT_THROW(format(runtime::Date{-1e12}, mask), runtime::Overflow) << mask;
  }
  EXPECT_EQ(format(1e12, "0"), "1000000000000");
  // What is no number at all is written as such, whether it comes as a number or a date.
  const double infinite = std::numeric_limits<double>::infinity();
  for (const char* mask : {"0.00", "Standard", " General Number"})
    EXPECT_EQ(format(runtime::Date{infinite}, mask), format(infinite, mask)) << mask;
}

TEST_F(FormatTest, NumbersAndDatesCrossOverByMask) {
  const runtime::Date date = fromCivil(2026, 12, 13, 18);
  EXPECT_EQ(format(date.serial, "yyyy-mm-dd"), "2026-12-13");
  EXPECT_EQ(format(date.serial, "Medium Date"), "13-dic-26");
  EXPECT_EQ(format(date, "0.00"), "46369.75");
  EXPECT_EQ(format(date, "Standard"), "46,369.75");
}

}  // namespace
