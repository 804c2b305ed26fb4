// Sellaro's RFC check, position by position.
#include <gtest/gtest.h>

#include "cfdi/tax_ids.h"
#include "core/tax_ids.h"

namespace {

TEST(SellaroValidRfc, FormsByPosition) {
    struct Case {
        const char* rfc;
        bool valid;
    };
    const Case cases[] = {
        // Cleaning comes first: upper case, no dashes, no blanks.
        {"aaa-010101-aa1", true},
        {"AAA 010101 AA1", true},
        {"XAXX010101000", true},
        {"GODE561231GR8", true},
        // A person: Ñ in positions 1, 2 and 4; & only in position 1.
        {"ÑAAA010101AA1", true},
        {"AÑAA010101AA1", true},
        {"AAAÑ010101AA1", true},
        {"ñaaa010101aa1", true},
        {"&AAA010101AA1", true},
        {"AAÑA010101AA1", false},
        {"AA&A010101AA1", false},
        {"A&AA010101AA1", false},
        {"AAA&010101AA1", false},
        // A company: & in position 1 and in one of 2 and 3, not in both.
        {"&&A010101AA1", true},
        {"A&A010101AA1", true},
        {"AA&010101AA1", true},
        {"A&&010101AA1", false},
        {"ÑÑÑ010101AA1", true},
        // The last position is a digit or A; the date part is not checked as a date.
        {"AAA010101AAB", false},
        {"AAAA010101AAB", false},
        {"AAA991399AA1", true},
        {"AAA01010AAA1", false},
        // Lengths.
        {"AAA010101AA", false},
        {"AAAAA010101AA1", false},
        {"", false},
        {"ÁAA010101AA1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cfdi::validRfc(c.rfc), c.valid) << c.rfc;
}

TEST(SellaroValidRfc, DiffersFromOrricksCheck) {
    // Orrick admits neither Ñ nor & in the first position of a person's code.
    EXPECT_TRUE(cfdi::validRfc("ÑAAA010101AA1"));
    EXPECT_FALSE(core::validRfc("ÑAAA010101AA1"));
}

TEST(SellaroValidGln, ThirteenDigitsAsGiven) {
    EXPECT_TRUE(core::validGln("7501234567890"));
    for (const char* gln : {" 7501234567890", "750123456789", "75012345678901", "750123456789A", ""})
        EXPECT_FALSE(core::validGln(gln)) << gln;
}

}  // namespace
