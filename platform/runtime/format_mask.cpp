#include "platform/runtime/format_mask.h"

#include <cctype>

#include "platform/locale/locale.h"
#include "platform/runtime/text.h"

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

std::optional<NamedFormat> namedFormat(std::string_view name) {
  using Kind = NamedFormat::Kind;
  const std::string key = trimmedLower(name);
  const locale::Settings& settings = locale::current();
  if (key == "general number") return NamedFormat{Kind::generalNumber, {}, {}, {}};
  if (key == "yes/no") return NamedFormat{Kind::boolean, {}, "Yes", "No"};
  if (key == "true/false") return NamedFormat{Kind::boolean, {}, "True", "False"};
  if (key == "on/off") return NamedFormat{Kind::boolean, {}, "On", "Off"};
  const auto number = [](std::string mask) { return NamedFormat{Kind::numberMask, std::move(mask), {}, {}}; };
  if (key == "currency") return number(settings.currencyFormat);
  if (key == "fixed") return number("0.00");
  if (key == "standard") return number("#,##0.00");
  if (key == "percent") return number("0.00%");
  if (key == "scientific") return number("0.00E+00");
  const auto date = [](std::string mask) { return NamedFormat{Kind::dateMask, std::move(mask), {}, {}}; };
  if (key == "general date") return date("c");
  if (key == "long date") return date(settings.longDateFormat);
  if (key == "medium date") return date(settings.mediumDateFormat);
  if (key == "short date") return date(settings.shortDateFormat);
  if (key == "long time") return date(settings.longTimeFormat);
  if (key == "medium time") return date("hh:nn AMPM");
  if (key == "short time") return date(settings.shortTimeFormat);
  return std::nullopt;
}

bool formatsAsNumber(std::string_view mask, bool valueIsDate) {
  const std::string first = splitSections(mask)[0];
  if (valueIsDate) return hasDigitPlaceholders(first) && !hasDateParts(first);
  return hasDigitPlaceholders(first) || !hasDateParts(first);
}

std::string formatNamed(double value, const NamedFormat& named) {
  switch (named.kind) {
    case NamedFormat::Kind::generalNumber:
      return numberToText(value);
    case NamedFormat::Kind::boolean:
      return value != 0 ? named.whenTrue : named.whenFalse;
    case NamedFormat::Kind::numberMask:
      return formatNumberMask(value, named.mask);
    case NamedFormat::Kind::dateMask:
      break;
  }
  return formatDateMask(value, named.mask);
}

}  // namespace runtime::detail
