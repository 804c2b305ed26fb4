#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Regional settings: what the components read from the machine's "regional and language options".
// Masks are written in the runtime's own format-mask language (see platform/runtime/format.h).
namespace locale {

struct Settings {
  std::string name = "es-MX";
  std::string decimalSeparator = ".";
  std::string thousandsSeparator = ",";
  std::array<std::string, 12> monthNames;   // "enero".."diciembre"
  std::array<std::string, 12> monthAbbrev;  // "ene".."dic"
  std::array<std::string, 7> dayNames;      // Sunday first: "domingo".."sábado"
  std::array<std::string, 7> dayAbbrev;     // "dom".."sáb"
  std::string shortDateFormat = "dd/mm/yyyy";
  std::string longDateFormat = "dddd, dd \"de\" mmmm \"de\" yyyy";
  std::string mediumDateFormat = "dd-mmm-yy";
  std::string longTimeFormat = "hh:nn:ss";
  std::string shortTimeFormat = "hh:nn";
  std::string amDesignator = "a.m.";
  std::string pmDesignator = "p.m.";
  std::string currencySymbol = "$";
  std::string currencyFormat = "$#,##0.00;-$#,##0.00";  // the named number format "Currency"
};

Settings mexicanSpanish();
Settings unitedStatesEnglish();

// "es-MX", "en-US" (also "es_MX", "en_US.UTF-8" and the like); nullopt for a name we do not know.
std::optional<Settings> byName(std::string_view name);

// Process-wide settings. First use reads ADDIN_LOCALE; unknown or absent gives Mexican Spanish.
// setCurrent is meant for start-up and tests: it must not race with readers on other threads.
const Settings& current();
void setCurrent(const Settings&);

}  // namespace locale
