#include "printing/printers/printer_info.h"

#include <array>
#include <cstdio>
#include <utility>

namespace printers {

void CPrinterInfo::setDeviceName(std::string name) {
    deviceName_ = std::move(name);
    Refresh();
}

void CPrinterInfo::Refresh() {
    record_ = {};
    try {
        if (auto found = print::current()->findPrinter(deviceName_)) {
            record_ = std::move(*found);
            error_ = 0;
        } else {
            error_ = print::spooler_error::InvalidPrinterName;
        }
    } catch (const print::SpoolerError& e) {
        error_ = e.code();
    }
}

bool CPrinterInfo::IsDefault() const { return print::samePrinterName(print::current()->defaultPrinter(), deviceName_); }

void CPrinterInfo::setIsDefault(bool makeDefault) {
    if (!makeDefault) return;
    print::current()->setDefaultPrinter(deviceName_);
    Refresh();
}

std::string CPrinterInfo::StatusText() const {
    if (error_ == 0) return statusText(record_.status);
    auto text = print::errorText(error_);
    return text.empty() ? "Error (" + std::to_string(error_) + ") not defined." : text;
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

std::string DefaultPrinterName() {
    auto spooler = print::current();
    const std::string current = spooler->defaultPrinter();
    if (current.empty()) return {};
    for (const auto& printer : spooler->printers())
        if (print::samePrinterName(printer.printerName, current)) return printer.printerName;
    return {};
}

void MakeDefaultPrinter(const std::string& name) {
    CPrinterInfo printer;
    printer.setDeviceName(name);
    printer.setIsDefault(true);
}

}  // namespace printers
