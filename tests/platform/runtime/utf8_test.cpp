#include <gtest/gtest.h>

#include <cstdio>

#include "platform/runtime/utf8.h"

namespace {

using runtime::utf8::Form;

std::string hex(std::u32string_view codes) {
  std::string out;
  char buffer[16];
  for (char32_t c : codes) {
    std::snprintf(buffer, sizeof buffer, "U+%04X ", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

// Broken bytes as each reader meets them: decode() (the text functions) shows U+FFFD and goes
// on at the next byte and takes any value a lead byte can spell; a strict reader (the code-page
// conversion, the test for UTF-8) refuses overlong forms, surrogates and values above U+10FFFF,
// and says how many bytes the broken sequence took.
TEST(Utf8Test, BrokenInputAsTheLooseAndTheStrictReaderTakeIt) {
  const struct {
    const char* what;
    std::string bytes;
    std::u32string decoded;
    bool strictBroken;
    std::size_t strictSize;
  } cases[] = {
      {"well-formed two bytes", "\xC3\xB1", U"\u00F1", false, 2},
      {"well-formed four bytes, the last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", false, 4},
      {"a lone continuation byte", "\x80", U"\uFFFD", true, 1},
      {"a byte that is never a lead", "\xFF", U"\uFFFD", true, 1},
      {"a five-byte lead", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", true, 1},
      {"cut at the end after the lead", "\xC3", U"\uFFFD", true, 1},
      {"cut at the end after a continuation", "\xE2\x82", U"\uFFFD\uFFFD", true, 2},
      {"a lead followed by no continuation", "\xC3(", U"\uFFFD(", true, 1},
      {"a continuation missing in the middle", "\xE2\x82(", U"\uFFFD\uFFFD(", true, 2},
      {"an overlong slash", "\xC0\xAF", U"/", true, 2},
      {"an overlong NUL in three bytes", std::string("\xE0\x80\x80", 3), std::u32string(1, U'\0'), true, 3},
      {"a surrogate", "\xED\xA0\x80", std::u32string(1, char32_t{0xD800}), true, 3},
      {"just above U+10FFFF", "\xF4\x90\x80\x80", std::u32string(1, char32_t{0x110000}), true, 4},
      {"the highest a four-byte lead spells", "\xF7\xBF\xBF\xBF", std::u32string(1, char32_t{0x1FFFFF}), true, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(runtime::utf8::decode(c.bytes)), hex(c.decoded)) << c.what;
    const auto strict = runtime::utf8::read(c.bytes, 0, Form::Strict);
    EXPECT_EQ(strict.broken, c.strictBroken) << c.what;
    EXPECT_EQ(strict.size, c.strictSize) << c.what;
    if (strict.broken) {
      EXPECT_EQ(strict.code, U'\uFFFD') << c.what;
    }
  }
}

TEST(Utf8Test, EncodesEveryLengthAndReadsItBack) {
  const std::u32string text = U"a\u00F1\u20AC\U0001F600";
  const std::string bytes = runtime::utf8::encode(text);
  EXPECT_EQ(bytes, "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(runtime::utf8::decode(bytes), text);
  EXPECT_EQ(runtime::utf8::length(bytes), 4u);
}

TEST(Utf8Test, APrefixNeverEndsInsideACharacter) {
  const std::string text = "a\xC3\xB1\xE2\x82\xAC";  // a, ñ, €
  const std::pair<std::size_t, std::string> cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xB1"}, {5, "a\xC3\xB1"}, {6, text}, {40, text},
  };
  for (const auto& [bytes, prefix] : cases) EXPECT_EQ(runtime::utf8::prefix(text, bytes), prefix) << bytes;
}

}  // namespace
