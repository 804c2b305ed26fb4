#pragma once
// The tests' own CUPS daemon (tests/support/cups_daemon.sh), started by CTest before every
// test of an executable registered with CUPS_DAEMON and stopped after them. Its printers:
// Oficina (the daemon's default), Etiquetas, Informes (stopped), EnEspera (stopped), Reservada
// (stopped), Avisos (ready, warning that its toner is low), Listados and Facturas (ready); each writes what
// it prints to its own file.
//
// Tests of several executables run at once against it: each test prints on a printer no other
// test uses, and use() gives each test process its own user settings, so that a default printer
// switched by one test is not seen by another.

#include <filesystem>
#include <string>
#include <vector>

namespace cups_test {

// Points this process, and every program it starts, at the daemon, with user settings of its
// own under `settingsFolder` (the user's default printer starts as the daemon's default). The
// result is empty when the daemon answers, else why it cannot be used: the test skips with it
// (under CI the running test has been failed already: service_rule.h).
std::string use(const std::filesystem::path& settingsFolder);

std::filesystem::path root();  // the daemon's folder
std::filesystem::path spoolFolder();

// What the printer has written to its file so far.
std::string printed(const std::string& printer);

// The titles of the printer's jobs, completed ones included, oldest first.
std::vector<std::string> jobTitles(const std::string& printer);

// Waits (at most ten seconds) until the printer's file holds at least `bytes` bytes.
bool waitForOutput(const std::string& printer, std::size_t bytes);

}  // namespace cups_test
