#pragma once
// Names of forms, controls and answers compare without regard to letter case, as the original
// runtime compares them. ASCII only: the system's names are.

#include <string>
#include <string_view>

namespace ui {

std::string upperName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

}  // namespace ui
