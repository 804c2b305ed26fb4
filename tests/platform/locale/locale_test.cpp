#include <gtest/gtest.h>

#include "platform/locale/locale.h"
#include "tests/platform/runtime/locale_guard.h"

namespace {

TEST(LocaleTest, MexicanSpanishNames) {
  const locale::Settings s = locale::mexicanSpanish();
  EXPECT_EQ(s.decimalSeparator, ".");
  EXPECT_EQ(s.thousandsSeparator, ",");
  EXPECT_EQ(s.monthNames[0], "enero");
  EXPECT_EQ(s.monthNames[11], "diciembre");
  EXPECT_EQ(s.monthAbbrev[11], "dic");
  EXPECT_EQ(s.dayNames[0], "domingo");
  EXPECT_EQ(s.dayNames[6], "sábado");
  EXPECT_EQ(s.dayAbbrev[3], "mié");
  EXPECT_EQ(s.shortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(s.currencySymbol, "$");
}

TEST(LocaleTest, NamesAreReadInTheUsualSpellings) {
  for (const char* name : {"es-MX", "es_MX", "es_MX.UTF-8", "ES-mx"}) {
    const auto s = locale::byName(name);
    ASSERT_TRUE(s.has_value()) << name;
    EXPECT_EQ(s->name, "es-MX");
  }
  ASSERT_TRUE(locale::byName("en_US.UTF-8").has_value());
  EXPECT_EQ(locale::byName("en_US.UTF-8")->monthNames[0], "January");
  EXPECT_FALSE(locale::byName("fr-FR").has_value());
  EXPECT_FALSE(locale::byName("").has_value());
}

TEST(LocaleTest, SetCurrentReplacesTheProcessSettings) {
  LocaleGuard guard(locale::unitedStatesEnglish());
  EXPECT_EQ(locale::current().name, "en-US");
  locale::setCurrent(locale::mexicanSpanish());
  EXPECT_EQ(locale::current().monthNames[0], "enero");
}

}  // namespace
