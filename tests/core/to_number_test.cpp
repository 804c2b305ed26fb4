#include <gtest/gtest.h>

#include "core/to_number.h"
#include "platform/locale/locale.h"

using automation::Variant;
using core::toNumber;

namespace {

// Each case runs under the regional settings it names and restores the previous ones.
class RegionalSettings {
public:
    explicit RegionalSettings(const locale::Settings& s) : saved_(locale::current()) { locale::setCurrent(s); }
    ~RegionalSettings() { locale::setCurrent(saved_); }

private:
    locale::Settings saved_;
};

locale::Settings commaDecimals() {
    auto s = locale::mexicanSpanish();
    s.decimalSeparator = ",";
    s.thousandsSeparator = ".";
    return s;
}

}  // namespace

TEST(ToNumber, NonNumbersGiveZero) {
    RegionalSettings mx(locale::mexicanSpanish());
    for (const Variant& v : {Variant(), Variant::null(), Variant(""), Variant("   "), Variant("abc"), Variant("12abc"),
                             Variant(runtime::fromCivil(2026, 12, 13)), Variant(automation::Bytes{1, 2})})
        EXPECT_EQ(toNumber(v), 0.0) << automation::describe(v);
}

TEST(ToNumber, NumbersAndNumericText) {
    RegionalSettings mx(locale::mexicanSpanish());
    EXPECT_EQ(toNumber(Variant(" 12.5 ")), 12.5);
    EXPECT_EQ(toNumber(Variant("1,234.5")), 1234.5);  // the regional thousands separator
    EXPECT_EQ(toNumber(Variant("-3")), -3.0);
    EXPECT_EQ(toNumber(Variant(std::int16_t(7))), 7.0);
    EXPECT_EQ(toNumber(Variant(true)), -1.0);
    EXPECT_EQ(toNumber(Variant(0.1f)), 0.1);              // the Single's own digits
    EXPECT_EQ(toNumber(Variant(0.1 + 0.2)), 0.3);         // fixed at fifteen decimals
}

TEST(ToNumber, SourceDecimalSeparator) {
    RegionalSettings mx(locale::mexicanSpanish());
    EXPECT_EQ(toNumber(Variant("12,5"), std::nullopt, ","), 12.5);
    EXPECT_EQ(toNumber(Variant("12,5")), 125.0);           // read as a thousands separator
    EXPECT_EQ(toNumber(Variant::null(), std::nullopt, ","), 0.0);
    RegionalSettings eu(commaDecimals());
    EXPECT_EQ(toNumber(Variant("12.5"), std::nullopt, "."), 12.5);
    EXPECT_EQ(toNumber(Variant("12,5")), 12.5);
}

TEST(ToNumber, RoundsHalfAwayFromZero) {
    RegionalSettings mx(locale::mexicanSpanish());
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.5, 0, 3.0}, {-2.5, 0, -3.0},
                 {1.005, 2, 1.01}, {1234.5649, 2, 1234.56}, {0.0049, 2, 0.0}};
    for (const auto& c : cases) EXPECT_EQ(toNumber(Variant(c.value), c.decimals), c.expected) << c.value;
    EXPECT_EQ(toNumber(Variant("0.125"), 2), 0.13);
    EXPECT_EQ(toNumber(Variant("abc"), 2), 0.0);
}
