#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/locale/locale.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool consume(std::string_view& s, std::string_view prefix) {
  if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// NaN when the text is out of the double's range; tiny values become 0.
double toDouble(std::string text) {
  if (text.front() == '.') text.insert(0, "0");
  if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return text.find("e-") != std::string::npos ? 0.0 : NAN;
  return value;
}

// "&H" / "&O" literal after the "&": reads as many digits as there are and reports how many.
// Up to 4 hex (6 octal) digits the value is a 16-bit integer, beyond that a 32-bit one, both
// signed as the original language's integer literals were.
double radixLiteral(std::string_view& s, bool& ok) {
  int base = 8;
  if (!s.empty() && (s.front() == 'h' || s.front() == 'H')) {
    base = 16;
    s.remove_prefix(1);
  } else if (!s.empty() && (s.front() == 'o' || s.front() == 'O')) {
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  std::size_t count = 0;
  while (!s.empty() && digitValue(s.front(), base) >= 0) {
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(s.front(), base));
    s.remove_prefix(1);
    ++count;
  }
  ok = count > 0 && value <= 0xFFFFFFFFull;
  const bool shortLiteral = base == 16 ? count <= 4 : value <= 0xFFFF;
  if (shortLiteral) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::optional<double> parseNumber(std::string_view input) {
  const locale::Settings& settings = locale::current();
  std::string_view s = trimBlanks(input);
  if (s.empty()) return std::nullopt;

  if (s.front() == '&') {
    s.remove_prefix(1);
    bool ok = false;
    const double value = radixLiteral(s, ok);
    if (!ok || !trimBlanks(s).empty()) return std::nullopt;
    return value;
  }

  bool negative = false;
  if (s.front() == '(' && s.back() == ')') {
    negative = true;
    s = trimBlanks(s.substr(1, s.size() - 2));
  }
  auto readSign = [&] {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
      if (s.front() == '-') negative = !negative;
      s = trimBlanks(s.substr(1));
      return true;
    }
    return false;
  };
  readSign();
  if (consume(s, settings.currencySymbol)) {
    s = trimBlanks(s);
    readSign();
  }

  std::string text;
  bool sawDigit = false;
  while (!s.empty()) {
    if (isDigit(s.front())) {
      text += s.front();
      s.remove_prefix(1);
      sawDigit = true;
    } else if (sawDigit && s.substr(0, settings.thousandsSeparator.size()) == settings.thousandsSeparator &&
               s.size() > settings.thousandsSeparator.size() && isDigit(s[settings.thousandsSeparator.size()]) &&
               !settings.thousandsSeparator.empty() && settings.thousandsSeparator != settings.decimalSeparator) {
      s.remove_prefix(settings.thousandsSeparator.size());
    } else {
      break;
    }
  }
  if (consume(s, settings.decimalSeparator)) {
    text += '.';
    while (!s.empty() && isDigit(s.front())) {
      text += s.front();
      s.remove_prefix(1);
      sawDigit = true;
    }
  }
  if (!sawDigit) return std::nullopt;
  if (!s.empty() && (s.front() == 'e' || s.front() == 'E' || s.front() == 'd' || s.front() == 'D')) {
    std::string exponent = "e";
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
      exponent += s.front();
      s.remove_prefix(1);
    }
    bool exponentDigits = false;
    while (!s.empty() && isDigit(s.front())) {
      exponent += s.front();
      s.remove_prefix(1);
      exponentDigits = true;
    }
    if (!exponentDigits) return std::nullopt;
    text += exponent;
  }
  if (!trimBlanks(s).empty()) return std::nullopt;
  const double value = toDouble(text);
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

double val(std::string_view input) {
  // Blanks do not count anywhere in the text.
  std::string compact;
  for (char c : input) {
    if (!isBlank(c)) compact += c;
  }
  std::string_view s = compact;
  if (!s.empty() && s.front() == '&') {
    s.remove_prefix(1);
    bool ok = false;
    const double value = radixLiteral(s, ok);
    return ok ? value : 0;
  }
  std::string text;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    if (s.front() == '-') text += '-';
    s.remove_prefix(1);
  }
  bool sawDigit = false;
  while (!s.empty() && isDigit(s.front())) {
    text += s.front();
    s.remove_prefix(1);
    sawDigit = true;
  }
  if (!s.empty() && s.front() == '.') {
    text += '.';
    s.remove_prefix(1);
    while (!s.empty() && isDigit(s.front())) {
      text += s.front();
      s.remove_prefix(1);
      sawDigit = true;
    }
  }
  if (!sawDigit) return 0;
  if (s.size() >= 2 && (s.front() == 'e' || s.front() == 'E' || s.front() == 'd' || s.front() == 'D')) {
    std::string exponent = "e";
    std::string_view rest = s.substr(1);
    if (rest.front() == '-' || rest.front() == '+') {
      exponent += rest.front();
      rest.remove_prefix(1);
    }
    if (!rest.empty() && isDigit(rest.front())) {
      while (!rest.empty() && isDigit(rest.front())) {
        exponent += rest.front();
        rest.remove_prefix(1);
      }
      text += exponent;
    }
  }
  const double value = toDouble(text);
  return std::isfinite(value) ? value + 0.0 : 0;
}

}  // namespace runtime
