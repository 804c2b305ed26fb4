#include "printing/report/print_report.h"

#include <chrono>
#include <thread>

#include "platform/config/config.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/windows_path.h"
#include "platform/shell/shell.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"
#include "printing/printers/printer_info.h"
#include "core/diagnostics.h"

namespace report {

namespace {

constexpr int YieldsAfterStart = 10000;
constexpr auto PollInterval = std::chrono::milliseconds(100);

// Puts the previous default printer back however printing ends.
class DefaultPrinterRestore {
public:
    DefaultPrinterRestore(std::string previous, bool needed) : previous_(std::move(previous)), needed_(needed) {}
    ~DefaultPrinterRestore() {
        if (!needed_) return;
        try {
            printers::MakeDefaultPrinter(previous_);
        } catch (const std::exception& e) {
            core::logSkippedFailure("restoring the default printer", e);
        }
    }
    DefaultPrinterRestore(const DefaultPrinterRestore&) = delete;
    DefaultPrinterRestore& operator=(const DefaultPrinterRestore&) = delete;

private:
    std::string previous_;
    bool needed_;
};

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
    const std::string previous = printers::DefaultPrinterName();
    const bool switchPrinter = printerName != previous;
    DefaultPrinterRestore restore(previous, switchPrinter);
    if (switchPrinter) printers::MakeDefaultPrinter(printerName);

    if (copies == 0) copies = 1;
    std::string program;
    try {
        program = printProgram().string();
        const auto target = fs::localPath(file);
        for (int copy = 1; copy <= copies; ++copy) shell::current()->start(program, {target});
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
