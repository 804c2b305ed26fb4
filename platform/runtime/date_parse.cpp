#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

struct Token {
  std::string text;
  bool numeric = false;
  int value() const { return std::stoi(text); }
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at blanks and the date separators; a run of digits or of letters is one token. Too long
// a number (a serial typed as text, say) is not a date part.
std::optional<std::vector<Token>> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (isBlank(c) || c == '/' || c == '-' || c == '.' || c == ',') {
      ++i;
    } else if (isDigit(c)) {
      Token t{"", true};
      while (i < s.size() && isDigit(s[i])) t.text += s[i++];
      if (t.text.size() > 4) return std::nullopt;
      tokens.push_back(t);
    } else if (isWordChar(c)) {
      Token t{"", false};
      while (i < s.size() && isWordChar(s[i])) t.text += s[i++];
      tokens.push_back(t);
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

int monthFromName(const std::string& word, const locale::Settings& settings) {
  const std::string w = lower(word);
  for (int m = 0; m < 12; ++m) {
    if (w == lower(settings.monthNames[m]) || w == lower(settings.monthAbbrev[m])) return m + 1;
  }
  return 0;
}

int expandYear(const Token& t) {
  const int y = t.value();
  if (t.text.size() > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

bool validDate(int y, int m, int d) {
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= lastDayOfMonth(y, m);
}

std::optional<Date> parseDatePart(std::string_view text, const locale::Settings& settings) {
  auto tokens = tokenize(text);
  if (!tokens) return std::nullopt;
  // Long forms put "de" / "of" between the parts and may lead with the day name.
  std::vector<Token> parts;
  for (const Token& t : *tokens) {
    if (t.numeric || monthFromName(t.text, settings) != 0) parts.push_back(t);
    else if (lower(t.text) != "de" && lower(t.text) != "del") {
      const std::string w = lower(t.text);
      bool dayName = false;
      for (int i = 0; i < 7; ++i) dayName = dayName || w == lower(settings.dayNames[i]) || w == lower(settings.dayAbbrev[i]);
      if (!dayName || !parts.empty()) return std::nullopt;
    }
  }
  if (parts.size() != 3) return std::nullopt;

  const auto named = std::find_if(parts.begin(), parts.end(), [](const Token& t) { return !t.numeric; });
  if (named != parts.end()) {
    const int month = monthFromName(named->text, settings);
    std::vector<Token> numbers;
    for (const Token& t : parts) {
      if (t.numeric) numbers.push_back(t);
    }
    if (numbers.size() != 2) return std::nullopt;
    Token day = numbers[0], year = numbers[1];
    if (day.text.size() > 2) std::swap(day, year);
    const int y = expandYear(year);
    if (!validDate(y, month, day.value())) return std::nullopt;
    return fromCivil(y, month, day.value());
  }

  if (parts[0].text.size() > 2) {
    const int y = expandYear(parts[0]);
    if (!validDate(y, parts[1].value(), parts[2].value())) return std::nullopt;
    return fromCivil(y, parts[1].value(), parts[2].value());
  }
  const std::string order = shortDateOrder(settings);
  auto attempt = [&](const std::string& o) -> std::optional<Date> {
    const Token& year = parts[o.find('y')];
    const int y = expandYear(year);
    const int m = parts[o.find('m')].value();
    const int d = parts[o.find('d')].value();
    if (!validDate(y, m, d)) return std::nullopt;
    return fromCivil(y, m, d);
  };
  if (auto date = attempt(order)) return date;
  // A day that cannot be a month makes the other reading the only possible one.
  std::string swapped = order;
  std::replace(swapped.begin(), swapped.end(), 'd', '#');
  std::replace(swapped.begin(), swapped.end(), 'm', 'd');
  std::replace(swapped.begin(), swapped.end(), '#', 'm');
  return attempt(swapped);
}

// "h:nn[:ss]" with an optional designator; the seconds of the day.
std::optional<long> parseTimePart(std::string_view text, const locale::Settings& settings) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 3) {
    std::string digits;
    while (i < text.size() && isDigit(text[i])) digits += text[i++];
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    parts[count++] = std::stoi(digits);
    if (i < text.size() && text[i] == ':') {
      ++i;
    } else {
      break;
    }
  }
  if (count < 2) return std::nullopt;
  std::string designator = lower(trim(text.substr(i)));
  int hour = parts[0];
  if (!designator.empty()) {
    const bool am = designator == lower(settings.amDesignator) || designator == "am" || designator == "a.m." || designator == "a";
    const bool pm = designator == lower(settings.pmDesignator) || designator == "pm" || designator == "p.m." || designator == "p";
    if ((!am && !pm) || hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return hour * 3600L + parts[1] * 60L + parts[2];
}

}  // namespace

std::string shortDateOrder(const locale::Settings& settings) {
  std::string order;
  for (char c : lower(settings.shortDateFormat)) {
    if ((c == 'd' || c == 'm' || c == 'y') && order.find(c) == std::string::npos) order += c;
  }
  return order.size() == 3 ? order : "dmy";
}

std::optional<Date> parseDate(std::string_view input) {
  const locale::Settings& settings = locale::current();
  std::string_view s = trim(input);
  if (s.empty()) return std::nullopt;

  std::string_view datePart = s;
  std::string_view timePart;
  const auto colon = s.find(':');
  if (colon != std::string_view::npos) {
    std::size_t start = colon;
    while (start > 0 && isDigit(s[start - 1])) --start;
    datePart = s.substr(0, start);
    timePart = s.substr(start);
    // ISO joins the parts with a "T".
    if (!datePart.empty() && (datePart.back() == 'T' || datePart.back() == 't') && datePart.size() > 1 &&
        isDigit(datePart[datePart.size() - 2])) {
      datePart.remove_suffix(1);
    }
    datePart = trim(datePart);
  }

  Date date{0};
  if (!datePart.empty()) {
    auto parsed = parseDatePart(datePart, settings);
    if (!parsed) return std::nullopt;
    date = *parsed;
  }
  if (timePart.empty()) return date;
  auto seconds = parseTimePart(timePart, settings);
  if (!seconds) return std::nullopt;
  const CivilDateTime c = toCivil(date);
  return fromCivil(c.year, c.month, c.day, 0, 0, static_cast<int>(*seconds));
}

}  // namespace runtime
