#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"

using automation::AutomationError;
using automation::Variant;
namespace errors = automation::errors;

namespace {

int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(VariantRules, EmptyEqualsZeroAndEmptyText) {
    EXPECT_EQ(automation::looseEquals(Variant(), Variant(0)), true);
    EXPECT_EQ(automation::looseEquals(Variant(), Variant("")), true);
    EXPECT_EQ(automation::looseEquals(Variant(), Variant("x")), false);
    EXPECT_EQ(automation::looseEquals(Variant(), Variant(0.5)), false);
    EXPECT_EQ(Variant().toText(), "");
    EXPECT_EQ(Variant().toDouble(), 0);
}

TEST(VariantRules, NullEqualsNothingAndJoinsAway) {
    EXPECT_FALSE(automation::looseEquals(Variant::null(), Variant::null()).has_value());
    EXPECT_FALSE(automation::looseEquals(Variant::null(), Variant("")).has_value());
    EXPECT_FALSE(automation::looseEquals(Variant(1), Variant::null()).has_value());
    EXPECT_EQ(automation::concat(Variant("abc"), Variant::null()), Variant("abc"));
    EXPECT_EQ(automation::concat(Variant::null(), Variant(12)), Variant("12"));
    EXPECT_TRUE(automation::concat(Variant::null(), Variant::null()).isNull());
    EXPECT_EQ(errorNumber([] { Variant::null().toText(); }), errors::InvalidUseOfNull);
    EXPECT_EQ(errorNumber([] { Variant::null().toDouble(); }), errors::InvalidUseOfNull);
    EXPECT_EQ(Variant::null().textOr("-"), "-");
}

TEST(VariantRules, NumbersAgainstText) {
    EXPECT_EQ(automation::looseEquals(Variant(12), Variant("12")), true);
    EXPECT_EQ(automation::looseEquals(Variant(12.5), Variant(" 12.5 ")), true);
    EXPECT_EQ(automation::looseCompare(Variant("abc"), Variant("abd")), -1);
    EXPECT_EQ(automation::looseCompare(Variant(3), Variant(2.5)), 1);
    EXPECT_EQ(errorNumber([] { automation::looseEquals(Variant(1), Variant("uno")); }), errors::TypeMismatch);
}

TEST(VariantConversions, Table) {
    struct Case {
        Variant in;
        double number;
        std::string text;
    };
    const Case cases[] = {
        {Variant(true), -1, "True"},
        {Variant(false), 0, "False"},
        {Variant(std::int16_t(-7)), -7, "-7"},
        {Variant(123456), 123456, "123456"},
        {Variant(0.1 + 0.2), 0.3, "0.3"},
        {Variant(2.5), 2.5, "2.5"},
        {Variant("  42 "), 42, "  42 "},
        {Variant("-1,234.5"), -1234.5, "-1,234.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.in));
        EXPECT_DOUBLE_EQ(c.in.toDouble(), c.number);
        EXPECT_EQ(c.in.toText(), c.text);
    }
}

TEST(VariantConversions, WholeNumbersRoundHalfToEvenAndCheckRange) {
    EXPECT_EQ(Variant(2.5).toLong(), 2);
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant(-2.5).toInt(), -2);
    EXPECT_EQ(Variant("17").toInt(), 17);
    EXPECT_EQ(errorNumber([] { Variant(40000).toInt(); }), errors::Overflow);
    EXPECT_EQ(errorNumber([] { Variant(3e10).toLong(); }), errors::Overflow);
    EXPECT_EQ(errorNumber([] { Variant(3e10).toDate(); }), errors::Overflow);
    EXPECT_EQ(errorNumber([] { Variant("-1E+9").toDate(); }), errors::Overflow);
}

TEST(VariantConversions, NonNumericTextIsATypeMismatch) {
    for (const char* text : {"", "abc", "12abc", "1.2.3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorNumber([&] { Variant(text).toDouble(); }), errors::TypeMismatch);
    }
}

TEST(VariantConversions, BooleansFromText) {
    EXPECT_TRUE(Variant("True").toBool());
    EXPECT_FALSE(Variant("false").toBool());
    EXPECT_TRUE(Variant("-1").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_EQ(errorNumber([] { Variant("si").toBool(); }), errors::TypeMismatch);
}

TEST(VariantConversions, Dates) {
    auto d = runtime::fromCivil(2024, 3, 15);
    EXPECT_EQ(Variant(d).toText(), "15/03/2024");
    EXPECT_EQ(Variant("15/03/2024").toDate(), d);
    EXPECT_DOUBLE_EQ(Variant(d).toDouble(), d.serial);
    EXPECT_EQ(Variant(runtime::fromCivil(2024, 3, 15, 13, 5, 9)).toText(), "15/03/2024 13:05:09");
}

TEST(VariantConversions, BytesAndObjects) {
    automation::Bytes b{'a', 'b', 0, 'c'};
    EXPECT_EQ(Variant(b).toBytes(), b);
    EXPECT_EQ(Variant("xy").toBytes(), (automation::Bytes{'x', 'y'}));
    EXPECT_EQ(Variant().toObject(), nullptr);
    EXPECT_EQ(errorNumber([] { Variant(1).toObject(); }), errors::TypeMismatch);
}
