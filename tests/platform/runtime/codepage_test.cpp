#include <gtest/gtest.h>

#include "platform/runtime/codepage.h"

namespace {

TEST(CodepageTest, ConvertsTheCharactersThatDiffer) {
  EXPECT_EQ(runtime::cp1252ToUtf8("A\xF1o \x80 \x93x\x94"), "Año € “x”");
  EXPECT_EQ(runtime::utf8ToCp1252("Año € “x” ŸŽ"), "A\xF1o \x80 \x93x\x94 \x9F\x8E");
}

TEST(CodepageTest, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(runtime::utf8ToCp1252(runtime::cp1252ToUtf8(all)), all);
}

TEST(CodepageTest, WhatCodePage1252CannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(runtime::utf8ToCp1252("Ā Б 😀"), "? ? ?");
  EXPECT_EQ(runtime::utf8ToCp1252("a\xC3"), "a?");          // cut sequence
  EXPECT_EQ(runtime::utf8ToCp1252("\xC3\x28"), "?(");       // bad continuation
  EXPECT_EQ(runtime::utf8ToCp1252("\xC0\xAF/"), "?/");      // overlong slash
  EXPECT_EQ(runtime::utf8ToCp1252("\xED\xA0\x80."), "?.");  // surrogate
}

TEST(CodepageTest, TextFromBytesOfAnUntoldEncoding) {
  const std::pair<std::string, std::string> cases[] = {
      {"N\xC2\xBA CERT. SAT: a\xC3\xB1o", "Nº CERT. SAT: año"},  // UTF-8 stays
      {"\xEF\xBB\xBFNi\xC3\xB1o", "Niño"},                        // its byte-order mark goes
      {"N\xBA CERT. SAT: a\xF1o", "Nº CERT. SAT: año"},            // not UTF-8: Windows-1252
      {"\xC0\xAF", "À¯"},                                          // an overlong form is not UTF-8
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(runtime::textFromBytes(bytes), text) << bytes;
  EXPECT_TRUE(runtime::isUtf8("año €"));
  EXPECT_FALSE(runtime::isUtf8("a\xF1o"));
}

}  // namespace
