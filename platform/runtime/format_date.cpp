#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/locale/locale.h"
#include "platform/runtime/format.h"
#include "platform/runtime/format_mask.h"
#include "platform/runtime/text.h"

namespace runtime {

namespace {

std::string twoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// The AM/PM designator the mask asks for at position i, with its length; nothing when there is none.
struct Designator {
  std::size_t length = 0;
  std::string am, pm;
};

Designator designatorAt(std::string_view mask, std::size_t i, const locale::Settings& settings) {
  if (startsWithNoCase(mask, i, "am/pm")) {
    return {5, std::string(mask.substr(i, 2)), std::string(mask.substr(i + 3, 2))};
  }
  if (startsWithNoCase(mask, i, "a/p")) return {3, std::string(1, mask[i]), std::string(1, mask[i + 2])};
  if (startsWithNoCase(mask, i, "ampm")) return {4, settings.amDesignator, settings.pmDesignator};
  return {};
}

bool usesTwelveHours(std::string_view mask, const locale::Settings& settings) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '"') {
      const auto end = mask.find('"', i + 1);
      i = end == std::string_view::npos ? mask.size() : end;
    } else if (mask[i] == '\\') {
      ++i;
    } else if (designatorAt(mask, i, settings).length > 0) {
      return true;
    }
  }
  return false;
}

std::size_t runLength(std::string_view mask, std::size_t i) {
  const auto c = std::tolower(static_cast<unsigned char>(mask[i]));
  std::size_t n = 1;
  while (i + n < mask.size() && std::tolower(static_cast<unsigned char>(mask[i + n])) == c) ++n;
  return n;
}

// Whether the next date or time part after position i is a seconds part: "mm:ss" means minutes.
bool secondsFollow(std::string_view mask, std::size_t i) {
  for (; i < mask.size(); ++i) {
    const auto c = std::tolower(static_cast<unsigned char>(mask[i]));
    if (c == 's') return true;
    if (std::isalpha(c) || c == '"' || c == '\\') return false;
  }
  return false;
}

std::string formatDateSection(Date value, std::string_view mask);

std::string generalDate(Date value, const locale::Settings& settings) {
  // A time that shows as 00:00:00 is no time.
  const bool hasDate = std::trunc(value.serial) != 0;
  const bool hasTime = std::lround(timeOfDay(value) * 86400.0) % 86400 != 0;
  if (!hasDate) return formatDateSection(value, settings.longTimeFormat);
  if (!hasTime) return formatDateSection(value, settings.shortDateFormat);
  return formatDateSection(value, settings.shortDateFormat) + " " + formatDateSection(value, settings.longTimeFormat);
}

std::string formatDateSection(Date value, std::string_view mask) {
  const locale::Settings& settings = locale::current();
  const CivilDateTime c = toCivil(value);
  const bool twelveHours = usesTwelveHours(mask, settings);
  const int hour = twelveHours ? (c.hour % 12 == 0 ? 12 : c.hour % 12) : c.hour;
  const int weekdayIndex = weekday(value) - 1;

  std::string out;
  bool afterHour = false;  // "m" right after an hour part is minutes
  std::size_t i = 0;
  while (i < mask.size()) {
    const char raw = mask[i];
    const auto ch = std::tolower(static_cast<unsigned char>(raw));
    if (raw == '"') {
      const auto end = mask.find('"', i + 1);
      const auto stop = end == std::string_view::npos ? mask.size() : end;
      out.append(mask.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (raw == '\\') {
      if (i + 1 < mask.size()) out += mask[i + 1];
      i += 2;
      continue;
    }
    if (const Designator d = designatorAt(mask, i, settings); d.length > 0) {
      out += c.hour < 12 ? d.am : d.pm;
      i += d.length;
      continue;
    }
    const std::size_t run = runLength(mask, i);
    std::size_t used = run;
    switch (ch) {
      case 'd':
        used = std::min<std::size_t>(run, 6);
        if (used == 1) out += std::to_string(c.day);
        else if (used == 2) out += twoDigits(c.day);
        else if (used == 3) out += settings.dayAbbrev[weekdayIndex];
        else if (used == 4) out += settings.dayNames[weekdayIndex];
        else if (used == 5) out += formatDateSection(dateOnly(value), settings.shortDateFormat);
        else out += formatDateSection(dateOnly(value), settings.longDateFormat);
        afterHour = false;
        break;
      case 'm':
        used = std::min<std::size_t>(run, 4);
        if (used <= 2 && (afterHour || secondsFollow(mask, i + used))) {
          out += used == 1 ? std::to_string(c.minute) : twoDigits(c.minute);
        } else if (used == 1) {
          out += std::to_string(c.month);
        } else if (used == 2) {
          out += twoDigits(c.month);
        } else if (used == 3) {
          out += settings.monthAbbrev[c.month - 1];
        } else {
          out += settings.monthNames[c.month - 1];
        }
        afterHour = false;
        break;
      case 'y':
        used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
        if (used == 4) out += std::to_string(c.year);
        else if (used == 2) out += twoDigits(c.year % 100);
        else out += std::to_string(dayOfYear(value));
        afterHour = false;
        break;
      case 'h':
        used = std::min<std::size_t>(run, 2);
        out += used == 1 ? std::to_string(hour) : twoDigits(hour);
        afterHour = true;
        break;
      case 'n':
        used = std::min<std::size_t>(run, 2);
        out += used == 1 ? std::to_string(c.minute) : twoDigits(c.minute);
        afterHour = false;
        break;
      case 's':
        used = std::min<std::size_t>(run, 2);
        out += used == 1 ? std::to_string(c.second) : twoDigits(c.second);
        afterHour = false;
        break;
      case 'w':
        used = std::min<std::size_t>(run, 2);
        out += std::to_string(used == 1 ? weekday(value) : weekOfYear(value));
        afterHour = false;
        break;
      case 'q':
        used = 1;
        out += std::to_string(quarter(value));
        afterHour = false;
        break;
      case 'c':
        used = 1;
        out += generalDate(value, settings);
        afterHour = false;
        break;
      case 't':
        if (run >= 5) {
          used = 5;
          out += formatDateSection(value, settings.longTimeFormat);
        } else {
          out.append(mask.substr(i, run));
        }
        break;
      default:
        used = 1;
        out += raw;
        break;
    }
    i += used;
  }
  return out;
}

}  // namespace

std::string detail::formatDateMask(double serial, std::string_view mask) {
  return formatDateSection(Date{serial}, detail::splitSections(mask)[0]);
}

std::string format(Date value, std::string_view mask) {
  if (mask.empty()) return dateToText(value);
  if (const auto named = detail::namedFormat(mask)) return detail::formatNamed(value.serial, *named);
  if (detail::formatsAsNumber(mask, true)) return detail::formatNumberMask(value.serial, mask);
  return detail::formatDateMask(value.serial, mask);
}

}  // namespace runtime
