#include <gtest/gtest.h>

#include "core/selection.h"

using core::joinSelection;
using core::parseSelection;

TEST(Selection, AcceptedLists) {
    using Keys = std::vector<std::int32_t>;
    const std::pair<const char*, Keys> cases[] = {
        {"12, 15, 31", {12, 15, 31}},
        {"12,15", {12, 15}},
        {" 7 ", {7}},
        {"12, 12", {12, 12}},  // duplicates stay
        {"-4, +5", {-4, 5}},
        {"2147483647,-2147483648", {2147483647, -2147483648}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [text, keys] : cases) {
        const auto parsed = parseSelection(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, keys) << text;
    }
}

TEST(Selection, RefusedLists) {
    for (const char* text : {"12,,15", "12,", ",12", "12, abc", "1.5", "12 15", "2147483648", "-2147483649", "+-3",
                             "0x10", "12; DROP TABLE tvInvoices", "1)OR(1=1"})
        EXPECT_FALSE(parseSelection(text)) << text;
}

TEST(Selection, JoinedForStatements) {
    EXPECT_EQ(joinSelection({12, 15, 31}), "12, 15, 31");
    EXPECT_EQ(joinSelection({}), "");
}
