#include "platform/runtime/codepage.h"

#include <cstdint>

#include "platform/runtime/utf8.h"

namespace runtime {

namespace {

// 0x80-0x9F of Windows-1252; the five unassigned bytes map to the C1 control of the same value,
// as Windows converts them, so that every byte survives a round trip.
constexpr char32_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t toUnicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte; }

int toByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (high[i] == code) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) utf8::append(out, toUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A broken sequence is one '?' however many of its bytes were read.
    const utf8::Character c = utf8::read(text, i, utf8::Form::Strict);
    const int byte = c.broken ? -1 : toByte(c.code);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += c.size;
  }
  return out;
}

bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const utf8::Character c = utf8::read(bytes, i, utf8::Form::Strict);
    if (c.broken) return false;
    i += c.size;
  }
  return true;
}

std::string textFromBytes(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return isUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

}  // namespace runtime
