#include "printing/printers/dev_mode.h"

namespace printers {

void CDevMode::LoadFromPointer(const print::DeviceSettings& settings) {
    if (!settings.present) return;
    s_ = settings;
    deviceName_ = TrimAtNull(settings.deviceName);
    formName_ = TrimAtNull(settings.formName);
}

std::string TrimAtNull(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) return std::string(text.substr(0, nul));
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace printers
