#include "platform/runtime/utf8.h"

#include <algorithm>

namespace runtime::utf8 {

Character read(std::string_view text, std::size_t at, Form form) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, false};
  std::size_t extra = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) extra = 1, code = lead & 0x1F, minimum = 0x80;
  else if ((lead & 0xF0) == 0xE0) extra = 2, code = lead & 0x0F, minimum = 0x800;
  else if ((lead & 0xF8) == 0xF0) extra = 3, code = lead & 0x07, minimum = 0x10000;
  else return {U'\uFFFD', 1, true};
  for (std::size_t k = 1; k <= extra; ++k) {
    if (at + k >= text.size() || !isContinuation(text[at + k])) return {U'\uFFFD', k, true};
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  const bool refused = code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
  if (form == Form::Strict && refused) return {U'\uFFFD', extra + 1, true};
  return {code, extra + 1, false};
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Character c = read(text, at, Form::Loose);
    out.push_back(c.code);
    at += c.broken ? 1 : c.size;
  }
  return out;
}

void append(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string encode(char32_t code) {
  std::string out;
  append(out, code);
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t code : text) append(out, code);
  return out;
}

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) { return !isContinuation(byte); }));
}

std::string_view prefix(std::string_view text, std::size_t bytes) {
  std::size_t cut = std::min(bytes, text.size());
  while (cut < text.size() && cut > 0 && isContinuation(text[cut])) --cut;
  return text.substr(0, cut);
}

}  // namespace runtime::utf8
