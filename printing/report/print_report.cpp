#include "printing/report/print_report.h"

#include <chrono>
#include <thread>

#include "platform/config/config.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/windows_path.h"
#include "platform/shell/shell.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"
#include "platform/print/spooler.h"
#include "printing/printers/printer_info.h"
#include "core/diagnostics.h"

namespace report {

namespace {

constexpr int YieldsAfterStart = 10000;
constexpr auto PollInterval = std::chrono::milliseconds(100);

// What the print program is given so that it prints on the chosen printer: CUPS programs (lp,
// and every program printing through libcups) take their destination from LPDEST, then PRINTER,
// before the user's saved default. The chosen printer thus reaches that one program alone, and
// the user's default printer is never changed under another program. No name, or a name no
// printer has, gives nothing: the program prints on the default printer. Raises when the
// spooler cannot be reached.
shell::Environment destinationOf(const std::string& printerName) {
    const auto printer = print::current()->findPrinter(printerName);
    if (!printer) return {};
    return {{"LPDEST", printer->printerName}, {"PRINTER", printer->printerName}};
}

template <class Step>
void skippable(const char* what, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        core::logSkippedFailure(what, e);
    }
}

void waitForPrinter(const std::string& printerName) {
    const auto limit = std::chrono::milliseconds(config::getInteger("Brantly", "PrinterWaitMilliseconds", 120000));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    printers::CPrinterInfo printer;
    printer.setDeviceName(printerName);
    // A printer that cannot be read has nothing to wait for; it is not taken for a ready one.
    // Conditions that only warn (toner low) do not stop it printing: it is ready with them.
    const auto busy = [&printer] { return (printer.Status() & ~printer.record().warnings) != 0; };
    while (printer.GetPrinterError() == 0 && busy() && std::chrono::steady_clock::now() < deadline) {
        ui::doEvents();
        std::this_thread::sleep_for(PollInterval);
        printer.Refresh();
    }
}

}  // namespace

std::filesystem::path printProgram() {
    auto configured = config::get("Brantly", "PrintProgram");
    if (!configured.empty()) return fs::localPath(configured);
    return fs::besideComponent("Brantly", "Mordwen.exe", reinterpret_cast<const void*>(&printReport));
}

void printReport(const std::string& printerName, std::int16_t& copies, const std::string& file) {
    // The print program is never started on a file that is not there.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(fs::localPath(file), ignored)) {
        ui::inform("No se encontró el archivo '" + file + "': no se imprimió nada", "Brantly");
        return;
    }
    const shell::Environment destination = destinationOf(printerName);

    if (copies == 0) copies = 1;
    std::string program;
    try {
        program = printProgram().string();
        const auto target = fs::localPath(file);
        for (int copy = 1; copy <= copies; ++copy) shell::current()->start(program, {target}, destination);
    } catch (const std::exception& e) {
        // The copies left would fail alike: the user is told once, and nothing is waited for.
        core::logSkippedFailure("starting the print program", e);
        ui::inform("No se pudo iniciar el programa de impresión '" + program + "': no se imprimió nada", "Brantly");
        return;
    }
    skippable("yielding to the message loop", [] {
        for (int i = 0; i < YieldsAfterStart; ++i) ui::doEvents();
    });
    skippable("waiting for the printer", [&] { waitForPrinter(printerName); });
}

}  // namespace report
