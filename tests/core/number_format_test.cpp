#include <gtest/gtest.h>

#include "core/number_format.h"
#include "platform/automation/error.h"
#include "platform/locale/locale.h"
#include "platform/runtime/date.h"

using core::getFormatedNumber;
using core::getNumeric;

namespace {

// Today is 13 December 2026 (a Sunday) for every test here.
class FixedToday : public ::testing::Test {
protected:
    void SetUp() override {
        runtime::setClock([] { return runtime::fromCivil(2026, 12, 13, 10, 30); });
        saved_ = locale::current();
        locale::setCurrent(locale::mexicanSpanish());
    }
    void TearDown() override {
        runtime::resetClock();
        locale::setCurrent(saved_);
    }
    locale::Settings saved_;
};

}  // namespace

TEST_F(FixedToday, FormatsOfTheExamples) {
    const struct {
        const char* format;
        const char* previous;
        std::int32_t counter;
        const char* expected;
    } cases[] = {
        {"A-NNNN", "A-0012", 13, "A-0013"},
        {"A-NNNN", "A-NNNN", 1, "A-0001"},
        {"A-NN", "A-99", 100, "A-100"},            // a longer number is never cut
        {"YYMM-NNN", "2611-045", 46, "2612-046"},
        {"DD/MM/YY-NNNN", "01/11/26-0100", 101, "13/12/26-0101"},
        {"FNNN", "X007", 8, "X008"},              // other characters come from the previous number
        {"FNNN", "", 8, "008"},                   // ... or nothing when it is shorter
        {"NN-NN", "01-01", 2, "02-02"},           // every run of the first run's length
        {"NNNN-NN", "", 3, "0003-NN"},            // a shorter run stays as it is
        {"N", "N", 1, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(getFormatedNumber(c.format, c.previous, c.counter), c.expected) << c.format;
}

TEST_F(FixedToday, DateLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"D-N", "1-1"},            // one D: first character of "13"
        {"DDD-N", "dom-1"},        // abbreviated day name
        {"DDDD-N", "domi-1"},      // one character per letter, never the whole name
        {"M-N", "1-1"},            // "12" read one letter at a time
        {"MMM-N", "dic-1"},
        {"MMMM-N", "dici-1"},
        {"Y-N", "3-1"},            // day of the year 347
        {"YYYY-N", "2026-1"},
        {"YYN", "261"},
        {"dmy-N", "-1"},           // lower-case letters are ordinary characters
    };
    for (const auto& [format, expected] : cases) EXPECT_EQ(getFormatedNumber(format, "", 1), expected) << format;
}

TEST_F(FixedToday, FormatWithoutCounterRaises) {
    EXPECT_THROW(getFormatedNumber("ABC", "", 1), automation::AutomationError);
}

TEST(GetNumeric, DigitsFromAPosition) {
    EXPECT_EQ(getNumeric("A-0012", 3), 12);
    EXPECT_EQ(getNumeric("A-0012", 1), 0);
    EXPECT_EQ(getNumeric("A-0012", 9), 0);
    EXPECT_EQ(getNumeric("12/34", 1), 12);
    EXPECT_EQ(getNumeric("0000000000002147483647", 1), 2147483647);
    try {
        getNumeric("X2147483648", 2);
        FAIL() << "no overflow";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), automation::errors::Overflow);
    }
    EXPECT_THROW(getNumeric("12", 0), automation::AutomationError);
}
