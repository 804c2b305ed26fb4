#pragma once
// What every harness shares: the input as text, and a run that lets the errors a parser is meant
// to raise pass (a refusal is a sound answer to hostile input) while anything else escapes to
// the fuzzer as a crash.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/automation/error.h"

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Runs one step; an AutomationError or a runtime overflow raised by it is a refusal.
void refusing(const std::function<void()>& step);

// Cuts the text at the first occurrence of the separator: what stands before and after it.
std::pair<std::string_view, std::string_view> split(std::string_view text, char separator);

// Installs, once per process, a scripted user interface that answers every message box (a
// parser may show one for the user, and no one is there to answer it); each call forgets what
// the last input showed.
void quietUi();

}  // namespace fuzz
