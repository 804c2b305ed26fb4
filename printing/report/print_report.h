#pragma once
// Printing a report file through the outside print program, on the chosen printer: the program
// is given that printer as its own destination, and the user's default printer is left alone.
//
// Settings of the component ("Brantly.conf"):
//   PrintProgram             the print program; default "Mordwen.exe" beside the component
//   PrinterWaitMilliseconds  how long to wait for the printer to become ready; default 120000

#include <cstdint>
#include <filesystem>
#include <string>

namespace report {

// A file that does not exist is told in a message box (title "Brantly") and nothing else
// happens. Otherwise starts the print program once per copy with the file as its one argument and
// the printer as its destination (LPDEST and PRINTER; none for an empty name or a name no printer
// has, which print on the default printer), copies 0 counting as 1 and written back as 1 and a
// negative number starting nothing; then yields to the message loop and waits (bounded) while
// the printer reports a status other than ready (conditions that only warn, such as toner low,
// leave it ready). A spooler that cannot be reached is raised with a Spanish description before
// anything starts; a print program that cannot be started is told once and nothing more is
// tried; the later steps' failures are recorded in the diagnostic log.
void printReport(const std::string& printerName, std::int16_t& copies, const std::string& file);

// The print program: the setting, else "Mordwen.exe" beside the component.
std::filesystem::path printProgram();

}  // namespace report
