#include <gtest/gtest.h>

#include "core/tax_ids.h"

using core::validGln;
using core::validRfc;

TEST(ValidRFC, Patterns) {
    const std::pair<const char*, bool> cases[] = {
        {"GODE561231GR8", true},     // person
        {"gode561231gr8", true},     // upper-cased first
        {"GODE-561231-GR8", true},   // dashes removed
        {"GODE 561231 GR8", true},   // blanks removed
        {"GODE561231GRA", true},     // last character A
        {"GODE561231GRB", false},    // last character only a digit or A
        {"G0DE561231GR8", false},    // a digit in position 2
        {"ABC800101XY9", true},      // company, both patterns
        {"AB&800101XY9", true},      // & in position 3
        {"A&C800101XY9", true},      // & in position 2
        {"&BC800101XY9", false},     // & never first
        {"A&&800101XY9", false},     // & in positions 2 and 3 at once
        {"ABC800101XY9Z", true},     // 13 characters whose first 12 are a company code
        {"\xc3\x91ODE561231GR8", false},  // Ñ is not a letter here
        {"GODE561231G", false},      // 11 characters
        {"GODE561231GR8X", false},   // 14 characters
        {"GODE5612311R8", true},     // positions 11 and 12 take digits
        {"GODE56123AGR8", false},    // position 10 is a digit
        {"", false},
    };
    for (const auto& [rfc, valid] : cases) EXPECT_EQ(validRfc(rfc), valid) << rfc;
}

TEST(ValidGLN, ThirteenDigitsAsGiven) {
    EXPECT_TRUE(validGln("7501234567890"));
    for (const char* bad : {"750123456789", "750-1234567890", "75012345678A0", "", " 750123456789", "75012345678901"})
        EXPECT_FALSE(validGln(bad)) << bad;
}
