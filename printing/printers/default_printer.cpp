// The two module operations that printing relies on to print on a chosen printer through
// programs that only know the default printer.
#include "printing/printers/printer_info.h"

namespace printers {

std::string DefaultPrinterName() {
    auto spooler = print::current();
    const std::string current = spooler->defaultPrinter();
    if (current.empty()) return {};
    // The first installed printer that answers to the name, spelt as the printer list spells it.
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
