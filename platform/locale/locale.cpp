#include "platform/locale/locale.h"

#include <cctype>
#include <cstdlib>

namespace locale {

Settings mexicanSpanish() {
  Settings s;
  s.name = "es-MX";
  s.monthNames = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                  "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  s.monthAbbrev = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
  s.dayNames = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
  s.dayAbbrev = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
  return s;
}

Settings unitedStatesEnglish() {
  Settings s;
  s.name = "en-US";
  s.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                  "July",    "August",   "September", "October", "November", "December"};
  s.monthAbbrev = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  s.dayAbbrev = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.shortDateFormat = "m/d/yyyy";
  s.longDateFormat = "dddd, mmmm dd, yyyy";
  s.mediumDateFormat = "dd-mmm-yy";
  s.longTimeFormat = "h:nn:ss AMPM";
  s.shortTimeFormat = "hh:nn";
  s.amDesignator = "AM";
  s.pmDesignator = "PM";
  s.currencyFormat = "$#,##0.00;($#,##0.00)";
  return s;
}

std::optional<Settings> byName(std::string_view name) {
  // Accept the POSIX spellings too: "es_MX", "en_US.UTF-8", any letter case.
  std::string key;
  for (char c : name) {
    if (c == '.' || c == '@') break;
    key += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (key == "es-mx") return mexicanSpanish();
  if (key == "en-us") return unitedStatesEnglish();
  return std::nullopt;
}

namespace {

Settings fromEnvironment() {
  if (const char* name = std::getenv("ADDIN_LOCALE")) {
    if (auto settings = byName(name)) return *settings;
  }
  return mexicanSpanish();
}

Settings& storage() {
  static Settings settings = fromEnvironment();
  return settings;
}

}  // namespace

const Settings& current() { return storage(); }

void setCurrent(const Settings& settings) { storage() = settings; }

}  // namespace locale
