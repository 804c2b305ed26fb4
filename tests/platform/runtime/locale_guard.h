#pragma once

#include "platform/locale/locale.h"

// Puts the given regional settings in place for one test and restores the previous ones after,
// so that the results do not depend on ADDIN_LOCALE of the machine running the tests.
class LocaleGuard {
 public:
  explicit LocaleGuard(const locale::Settings& settings) : saved_(locale::current()) { locale::setCurrent(settings); }
  ~LocaleGuard() { locale::setCurrent(saved_); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

 private:
  locale::Settings saved_;
};

// Mexican Spanish with the separators swapped, as many European machines have them.
inline locale::Settings commaDecimalSettings() {
  locale::Settings s = locale::mexicanSpanish();
  s.decimalSeparator = ",";
  s.thousandsSeparator = ".";
  return s;
}
