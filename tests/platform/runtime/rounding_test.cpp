#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/rounding.h"

namespace {

struct Case {
  double value;
  int decimals;
  double want;
};

TEST(RoundingTest, HalfAwayFromZeroWorksOnTheDecimalText) {
  const Case cases[] = {
      {1.005, 2, 1.01},    {0.125, 2, 0.13},     {-0.125, 2, -0.13},  {-0.5, 0, -1},
      {2.5, 0, 3},         {-2.5, 0, -3},        {2.675, 2, 2.68},    {1.0049, 2, 1.0},
      {0.1 * 3, 1, 0.3},   {1.005 * 3, 2, 3.02},  // 3.0149999999999997 in binary
      {1234567890.125, 2, 1234567890.13},        {9.995, 2, 10},      {0.0005, 3, 0.001},
      {0.4, 0, 0},         {12.3456, 10, 12.3456}, {1250, -2, 1300},
      // Beyond fifteen significant digits there is nothing left to round.
      {1e20, 2, 1e20},     {4503599627370497.0, 0, 4503599627370497.0}, {123456789012345678.0, 0, 123456789012345678.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runtime::roundHalfAwayFromZero(c.value, c.decimals), c.want) << c.value << " to " << c.decimals;
  }
}

TEST(RoundingTest, BankersRoundsHalfToEven) {
  const Case cases[] = {
      {2.5, 0, 2},      {3.5, 0, 4},        {-2.5, 0, -2},   {0.125, 2, 0.12}, {0.135, 2, 0.14},
      {1.005, 2, 1.0},  {2.51, 0, 3},       {0.1251, 2, 0.13}, {0.5, 0, 0},     {1.5, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runtime::roundBankers(c.value, c.decimals), c.want) << c.value << " to " << c.decimals;
  }
}

TEST(RoundingTest, ResultsRoundedToZeroAreNotNegative) {
  EXPECT_FALSE(std::signbit(runtime::roundHalfAwayFromZero(-0.001, 2)));
  EXPECT_FALSE(std::signbit(runtime::roundBankers(-0.5, 0)));
  EXPECT_FALSE(std::signbit(runtime::fix(-0.5)));
}

TEST(RoundingTest, FixTruncatesAndIntFloors) {
  EXPECT_EQ(runtime::fix(-2.5), -2);
  EXPECT_EQ(runtime::intFloor(-2.5), -3);
  EXPECT_EQ(runtime::fix(2.5), 2);
  EXPECT_EQ(runtime::intFloor(2.5), 2);
  EXPECT_EQ(runtime::intFloor(-0.5), -1);
}

}  // namespace
