#include "printing/printers/printer_info.h"

#include <array>
#include <cstdio>
#include <utility>

#include "core/diagnostics.h"

namespace printers {

CPrinterInfo::CPrinterInfo() : devMode_(std::make_shared<CDevMode>()) {}

void CPrinterInfo::setDeviceName(std::string name) {
    deviceName_ = std::move(name);
    Refresh();
}

void CPrinterInfo::Refresh() {
    record_ = {};
    devMode_ = std::make_shared<CDevMode>();
    try {
        if (auto found = print::current()->findPrinter(deviceName_)) {
            record_ = std::move(*found);
            devMode_->LoadFromPointer(record_.devMode);
            error_ = 0;
        } else {
            error_ = print::spooler_error::InvalidPrinterName;
        }
    } catch (const print::SpoolerError& e) {
        error_ = e.code();
    }
    displayName_ = workOutDisplayName();
    if (jobs_.DeviceName() != deviceName_)
        jobs_.setDeviceName(deviceName_);
    else
        jobs_.Refresh();
}

std::string CPrinterInfo::workOutDisplayName() const {
    const std::string& server = record_.serverName;
    const std::string& printer = record_.printerName;
    if (IsNetwork() && server.size() > 2 && server.starts_with("\\\\")) {
        if (const auto slash = printer.find('\\', 2); slash != std::string::npos)
            return printer.substr(slash + 1) + " on " + server.substr(2);
    }
    return deviceName_;
}

bool CPrinterInfo::IsDefault() const { return print::samePrinterName(print::current()->defaultPrinter(), deviceName_); }

void CPrinterInfo::setIsDefault(bool makeDefault) {
    if (makeDefault) SetAsDefault();
}

bool CPrinterInfo::SetAsDefault() {
    print::current()->setDefaultPrinter(deviceName_);
    Refresh();
    return IsDefault();
}

bool CPrinterInfo::CanAdminister() const {
    try {
        return print::current()->canAdminister(deviceName_);
    } catch (const print::SpoolerError&) {
        return false;  // a printer that cannot be reached cannot be administered
    }
}

bool CPrinterInfo::ControlPrinter(print::PrinterControl command) {
    bool done = false;
    try {
        auto spooler = print::current();
        if (!spooler->canAdminister(deviceName_)) return false;
        done = spooler->controlPrinter(deviceName_, command);
    } catch (const print::SpoolerError&) {
        return false;  // reported by the result alone, as a refused command is
    }
    Refresh();
    return done;
}

bool CPrinterInfo::ControlPause() { return ControlPrinter(print::PrinterControl::Pause); }
bool CPrinterInfo::ControlPurge() { return ControlPrinter(print::PrinterControl::Purge); }
bool CPrinterInfo::ControlResume() { return ControlPrinter(print::PrinterControl::Resume); }

void CPrinterInfo::ShowPropertiesDialog(std::int32_t) {
    try {
        if (!print::current()->findPrinter(deviceName_)) return;
    } catch (const print::SpoolerError&) {
        return;  // as a printer that cannot be opened: nothing to show
    }
    core::logSkippedFailure("showing the properties of " + deviceName_, "the spooler offers no properties dialog");
}

std::string CPrinterInfo::StatusText() const {
    if (error_ != 0) return FormatSpoolerError(error_);
    return statusText(record_.status);
}

std::string FormatSpoolerError(std::int32_t code) {
    auto text = print::errorText(code);
    return text.empty() ? "Error (" + std::to_string(code) + ") not defined." : text;
}

std::string statusText(std::int32_t status) {
    static const std::array<const char*, 25> bits = {
        "Paused",          "Error",          "Deleting...",    "Paper Jam",
        "Paper Out",       "Manual Feed Required", "Paper Problem", "Offline",
        "Downloading Job", "Busy",           "Printing",       "Output Bill Full",
        "Not Available",   "Waiting",        "Processing Job", "Initializing",
        "Warming Up",      "Toner Low",      "Toner Out",      "Page too Complex",
        "User Intervention Required", "Out of Memory", "Door Open", "Unable to connect",
        "Power Save Mode"};
    if (status == 0) return "Ready";
    const auto value = static_cast<std::uint32_t>(status);
    for (std::size_t bit = 0; bit < bits.size(); ++bit)
        if (value == (1u << bit)) return bits[bit];
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", value);
    return hex;
}

}  // namespace printers
