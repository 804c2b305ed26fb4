#pragma once
// Printing a report file: the outside print program prints on the default printer, so the
// chosen printer is made the default while the copies are handed over, and the previous
// default comes back afterwards.
//
// Settings of the component ("Brantly.conf"):
//   PrintProgram             the print program; default "Mordwen.exe" beside the component
//   PrinterWaitMilliseconds  how long to wait for the printer to become ready; default 120000

#include <cstdint>
#include <filesystem>
#include <string>

namespace report {

// A file that does not exist is told in a message box (title "Brantly") and nothing else
// happens. Otherwise starts the print program once per copy with the file as its one argument (copies 0 counts
// as 1 and is written back as 1; a negative number starts nothing), yields to the message loop,
// waits (bounded) while the printer reports a status other than ready (conditions that only
// warn, such as toner low, leave it ready), and restores the default
// printer. Reading the default printer and switching it raise (a spooler that cannot be reached
// with a Spanish description); a print program that cannot be started is told once and nothing
// more is tried; the later steps' failures are recorded in the diagnostic log.
void printReport(const std::string& printerName, std::int16_t& copies, const std::string& file);

// The print program: the setting, else "Mordwen.exe" beside the component.
std::filesystem::path printProgram();

}  // namespace report
