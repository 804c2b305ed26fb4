#include "platform/runtime/format_mask.h"

#include <cctype>

#include "platform/locale/locale.h"

namespace runtime::detail {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Calls visit(c) for every character of the mask that is not part of a literal.
template <typename Visit>
void forEachMaskChar(std::string_view mask, Visit visit) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '"') {
      const auto end = mask.find('"', i + 1);
      i = end == std::string_view::npos ? mask.size() : end;
    } else if (c == '\\') {
      ++i;
    } else {
      visit(c);
    }
  }
}

std::string trimmedLower(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return lowerAscii(s);
}

}  // namespace

std::vector<std::string> splitSections(std::string_view mask) {
  std::vector<std::string> sections(1);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
    if (c == '"') {
      const auto end = mask.find('"', i + 1);
      const auto stop = end == std::string_view::npos ? mask.size() : end + 1;
      sections.back().append(mask.substr(i + 1, stop - i - 1));
      i = stop - 1;
    } else if (c == '\\' && i + 1 < mask.size()) {
      sections.back() += mask[++i];
    }
  }
  return sections;
}

bool hasDigitPlaceholders(std::string_view mask) {
  bool found = false;
  forEachMaskChar(mask, [&](char c) { found = found || c == '0' || c == '#' || c == '%'; });
  return found;
}

bool hasDateParts(std::string_view mask) {
  bool found = false;
  forEachMaskChar(mask, [&](char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 'c': case 't':
        found = true;
        break;
      default:
        break;
    }
  });
  return found;
}

std::optional<std::string> namedNumberMask(std::string_view name) {
  const std::string key = trimmedLower(name);
  if (key == "currency") return locale::current().currencyFormat;
  if (key == "fixed") return "0.00";
  if (key == "standard") return "#,##0.00";
  if (key == "percent") return "0.00%";
  if (key == "scientific") return "0.00E+00";
  return std::nullopt;
}

bool isNamedNumberFormat(std::string_view name) {
  const std::string key = trimmedLower(name);
  return namedNumberMask(name) || key == "general number" || key == "yes/no" || key == "true/false" ||
         key == "on/off";
}

std::optional<std::string> namedDateMask(std::string_view name) {
  const locale::Settings& settings = locale::current();
  const std::string key = trimmedLower(name);
  if (key == "general date") return "c";
  if (key == "long date") return settings.longDateFormat;
  if (key == "medium date") return settings.mediumDateFormat;
  if (key == "short date") return settings.shortDateFormat;
  if (key == "long time") return settings.longTimeFormat;
  if (key == "medium time") return "hh:nn AMPM";
  if (key == "short time") return settings.shortTimeFormat;
  return std::nullopt;
}

}  // namespace runtime::detail
