#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/locale/locale.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal_digits.h"
#include "platform/runtime/format.h"
#include "platform/runtime/format_mask.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

using detail::DecimalDigits;

struct Item {
  enum Kind { zero, hash, point, comma, percent, exponent, literal } kind;
  std::string text;  // literal text, or "E+"/"e-" for an exponent
};

std::vector<Item> parseSection(std::string_view mask) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '"') {
      const auto end = mask.find('"', i + 1);
      const auto stop = end == std::string_view::npos ? mask.size() : end;
      items.push_back({Item::literal, std::string(mask.substr(i + 1, stop - i - 1))});
      i = stop;
    } else if (c == '\\') {
      if (i + 1 < mask.size()) items.push_back({Item::literal, std::string(1, mask[++i])});
    } else if (c == '0') {
      items.push_back({Item::zero, {}});
    } else if (c == '#') {
      items.push_back({Item::hash, {}});
    } else if (c == '.') {
      items.push_back({Item::point, {}});
    } else if (c == ',') {
      items.push_back({Item::comma, {}});
    } else if (c == '%') {
      items.push_back({Item::percent, {}});
    } else if ((c == 'E' || c == 'e') && i + 1 < mask.size() && (mask[i + 1] == '+' || mask[i + 1] == '-')) {
      items.push_back({Item::exponent, std::string(mask.substr(i, 2))});
      ++i;
    } else {
      items.push_back({Item::literal, std::string(1, c)});
    }
  }
  return items;
}

struct Layout {
  int integerPlaces = 0;    // digit placeholders before the point
  int mandatoryInteger = 0;  // from the first "0" before the point up to the point
  int fractionPlaces = 0;
  int mandatoryFraction = 0;  // up to the last "0" after the point
  int exponentPlaces = 0;
  int scale = 0;  // commas right before the point: divide by 1000 each
  int percents = 0;
  bool grouping = false;
  bool hasPoint = false;
  bool hasExponent = false;
};

bool isDigitItem(const Item& item) { return item.kind == Item::zero || item.kind == Item::hash; }

Layout analyse(std::vector<Item>& items) {
  Layout layout;
  bool afterPoint = false;
  bool afterExponent = false;
  int firstZero = -1;
  int lastIntegerDigit = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    if (item.kind == Item::percent) ++layout.percents;
    if (afterExponent) {
      if (isDigitItem(item)) ++layout.exponentPlaces;
      continue;
    }
    switch (item.kind) {
      case Item::zero:
      case Item::hash:
        if (afterPoint) {
          ++layout.fractionPlaces;
          if (item.kind == Item::zero) layout.mandatoryFraction = layout.fractionPlaces;
        } else {
          if (item.kind == Item::zero && firstZero < 0) firstZero = layout.integerPlaces;
          ++layout.integerPlaces;
          lastIntegerDigit = static_cast<int>(i);
        }
        break;
      case Item::point:
        if (afterPoint) item = Item{Item::literal, std::string(1, '.')};  // a second point is text
        afterPoint = layout.hasPoint = true;
        break;
      case Item::exponent:
        afterExponent = layout.hasExponent = true;
        break;
      default:
        break;
    }
  }
  if (firstZero >= 0) layout.mandatoryInteger = layout.integerPlaces - firstZero;
  // A comma between integer placeholders groups thousands; commas after the last one scale.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != Item::comma) continue;
    if (static_cast<int>(i) < lastIntegerDigit) {
      layout.grouping = true;
    } else {
      bool beforePointOrEnd = true;
      for (std::size_t j = i + 1; j < items.size() && items[j].kind != Item::point; ++j) {
        if (isDigitItem(items[j]) || items[j].kind == Item::exponent) beforePointOrEnd = false;
      }
      if (lastIntegerDigit >= 0 && beforePointOrEnd) ++layout.scale;
    }
  }
  return layout;
}

std::string group(const std::string& digits, const std::string& separator) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// Formats the magnitude of the value with one section; the sign is the caller's.
std::string formatSection(double magnitude, std::string_view mask, bool& roundedToZero) {
  std::vector<Item> items = parseSection(mask);
  const Layout layout = analyse(items);
  const locale::Settings& settings = locale::current();

  double value = magnitude * std::pow(100.0, layout.percents) / std::pow(1000.0, layout.scale);

  std::string integerDigits;
  std::string fractionDigits;
  int exponent = 0;
  if (layout.hasExponent) {
    const int mantissaInteger = std::max(1, layout.integerPlaces);
    DecimalDigits d = detail::significantDigits(value);
    if (!d.isZero()) {
      exponent = d.pointPosition - mantissaInteger;
      d.pointPosition = mantissaInteger;
      d = detail::roundAt(d, layout.fractionPlaces, detail::Tie::awayFromZero);
      if (d.pointPosition > mantissaInteger) {  // 9.99 rounded up to 10.0
        exponent += d.pointPosition - mantissaInteger;
        d.pointPosition = mantissaInteger;
      }
    }
    integerDigits = detail::integerPart(d);
    fractionDigits = detail::fractionPart(d, layout.fractionPlaces);
    roundedToZero = d.isZero();
  } else {
    const DecimalDigits d = detail::roundAt(detail::digitsForRounding(value, layout.fractionPlaces),
                                            layout.fractionPlaces, detail::Tie::awayFromZero);
    integerDigits = detail::integerPart(d);
    fractionDigits = detail::fractionPart(d, layout.fractionPlaces);
    roundedToZero = d.isZero();
  }
  if (integerDigits == "0") integerDigits.clear();
  if (static_cast<int>(integerDigits.size()) < layout.mandatoryInteger) {
    integerDigits.insert(0, layout.mandatoryInteger - integerDigits.size(), '0');
  }
  // Optional places drop their trailing zeros.
  int shownFraction = layout.fractionPlaces;
  while (shownFraction > layout.mandatoryFraction && fractionDigits[shownFraction - 1] == '0') --shownFraction;

  std::string out;
  int integerSeen = 0;
  int fractionSeen = 0;
  bool afterPoint = false;
  bool afterExponent = false;
  int exponentSeen = 0;
  std::string exponentDigits = std::to_string(std::abs(exponent));
  if (static_cast<int>(exponentDigits.size()) < layout.exponentPlaces) {
    exponentDigits.insert(0, layout.exponentPlaces - exponentDigits.size(), '0');
  }
  const int integerCount = static_cast<int>(integerDigits.size());
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::zero:
      case Item::hash:
        if (afterExponent) {
          if (exponentSeen++ == 0) out += exponentDigits;
        } else if (afterPoint) {
          if (fractionSeen < shownFraction) out += fractionDigits[fractionSeen];
          ++fractionSeen;
        } else if (layout.grouping) {
          if (integerSeen++ == 0) out += group(integerDigits, settings.thousandsSeparator);
        } else {
          // Right-aligned: the first placeholder takes every digit that has no place of its own.
          const int placeFromRight = layout.integerPlaces - integerSeen;  // 1 = units
          if (integerSeen == 0 && integerCount > layout.integerPlaces) {
            out += integerDigits.substr(0, integerCount - layout.integerPlaces + 1);
          } else if (placeFromRight <= integerCount) {
            out += integerDigits[integerCount - placeFromRight];
          }
          ++integerSeen;
        }
        break;
      case Item::point:
        if (layout.integerPlaces == 0 && integerSeen == 0 && !integerDigits.empty()) out += integerDigits;
        afterPoint = true;
        out += settings.decimalSeparator;
        break;
      case Item::exponent:
        afterExponent = true;
        if (exponent < 0) out += item.text.substr(0, 1) + "-";
        else out += item.text[1] == '+' ? item.text : item.text.substr(0, 1);
        break;
      case Item::percent:
        out += '%';
        break;
      case Item::comma:
        break;
      case Item::literal:
        out += item.text;
        break;
    }
  }
  return out;
}

}  // namespace

std::string detail::formatNumberMask(double value, std::string_view mask) {
  if (!std::isfinite(value)) return numberToText(value);
  const std::vector<std::string> sections = detail::splitSections(mask);
  const std::string& positive = sections[0];
  bool roundedToZero = false;
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
    return formatSection(0, sections[2], roundedToZero);
  }
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    return formatSection(-value, sections[1], roundedToZero);
  }
  const std::string text = formatSection(std::fabs(value), positive, roundedToZero);
  return value < 0 && !roundedToZero ? "-" + text : text;
}

std::string format(double value, std::string_view mask) {
  if (mask.empty() || !std::isfinite(value)) return numberToText(value);
  if (const auto named = detail::namedFormat(mask)) return detail::formatNamed(value, *named);
  if (!detail::formatsAsNumber(mask, false)) return detail::formatDateMask(value, mask);
  return detail::formatNumberMask(value, mask);
}

}  // namespace runtime
