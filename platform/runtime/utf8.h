#pragma once
// The one UTF-8 codec of the system: code points from UTF-8 text and UTF-8 text from code points.
// Text is UTF-8 inside, but the original counted, cut and compared text by characters.
// Readers of broken bytes differ on purpose (a text function shows U+FFFD, a code-page
// conversion writes one '?', a file that is not well-formed UTF-8 is read as Windows-1252), so
// the reading of one character is shared and each reader keeps its own way past a broken one.

#include <cstddef>
#include <string>
#include <string_view>

namespace runtime::utf8 {

// Which byte sequences make a character. Loose: a lead byte with its continuation bytes,
// whatever value they make (an overlong form, a surrogate, anything up to U+1FFFFF), as the
// text functions always took them. Strict: only well-formed UTF-8.
enum class Form { Loose, Strict };

// One character read at a position of the text.
struct Character {
  char32_t code = 0;  // U+FFFD when broken
  // Bytes taken. For a broken sequence: its lead byte and the continuation bytes read before the
  // missing or wrong one, or the whole sequence when what it spells is refused (Strict).
  std::size_t size = 0;
  bool broken = false;
};
Character read(std::string_view text, std::size_t at, Form form);

// The code points of the text, read loosely; a broken sequence gives U+FFFD for its lead byte
// and reading goes on at the next byte.
std::u32string decode(std::string_view text);

void append(std::string& out, char32_t code);
std::string encode(char32_t code);
std::string encode(std::u32string_view text);

bool isContinuation(char byte);
// Characters in the text: the bytes that are not continuation bytes.
std::size_t length(std::string_view text);
// The longest start of the text of at most `bytes` bytes that does not end inside a character.
std::string_view prefix(std::string_view text, std::size_t bytes);

}  // namespace runtime::utf8
