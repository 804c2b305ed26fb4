#include <chrono>
#include <ctime>
#include <mutex>

#include "platform/runtime/date.h"

namespace runtime {

namespace {

Date systemNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  return fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec);
}

std::mutex clockMutex;
Clock& installedClock() {
  static Clock clock;
  return clock;
}

}  // namespace

Date now() {
  Clock clock;
  {
    std::lock_guard lock(clockMutex);
    clock = installedClock();
  }
  return clock ? clock() : systemNow();
}

Date today() { return dateOnly(now()); }

void setClock(Clock clock) {
  std::lock_guard lock(clockMutex);
  installedClock() = std::move(clock);
}

void resetClock() { setClock(nullptr); }

}  // namespace runtime
