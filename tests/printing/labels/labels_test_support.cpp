#include "tests/printing/labels/labels_test_support.h"

#include "platform/db/connection.h"
#include "core/component.h"
#include "core/diagnostics.h"

namespace labels_test {

std::filesystem::path fixtureFolder() { return std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/labels"; }

std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = test_files::freshFolder("tivoran-tests");
    return folder;
}

std::filesystem::path fixtureDatabase() {
    static const std::filesystem::path file = [] {
        auto f = scratchFolder() / "labels.db";
        auto connection = db::Connection::create(f.string());
        connection->executeScript(readBytes(fixtureFolder() / "seed.sql"));
        connection->close();
        return f;
    }();
    return file;
}

std::string pagesText(const labels::PrintedDocument& document) {
    std::string text;
    for (std::size_t i = 0; i < document.pages.size(); ++i)
        text += "--- page " + std::to_string(i + 1) + " ---\n" + document.pages[i];
    return text;
}

LabelsEnvironment::LabelsEnvironment()
    : spooler_(std::make_shared<print::FakeSpooler>()),
      sink_(std::make_shared<labels::RecordingDocumentSink>()),
      ui_(std::make_shared<ui::ScriptedUi>()),
      log_(std::make_shared<std::vector<std::string>>()) {
    print::PrinterRecord office;
    office.printerName = "Office";
    office.attributes = print::printer_attribute::Default;
    spooler_->addPrinter(office);
    print::PrinterRecord zebra;
    zebra.printerName = "Zebra";
    spooler_->addPrinter(zebra);
    print::install(spooler_);
    labels::installSink(sink_);
    ui::installForThread(ui_);
    core::setComponentName("Tivoran");
    core::setDiagnosticSink([log = log_](const std::string& line) { log->push_back(line); });
}

LabelsEnvironment::~LabelsEnvironment() {
    core::setDiagnosticSink({});
    ui::installForThread(nullptr);
    labels::installSink(nullptr);
    print::install(nullptr);
}

}  // namespace labels_test
