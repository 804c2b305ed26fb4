#pragma once
// What the label tests share: a scratch folder, the fixture database, and an environment with
// the in-memory spooler (printers "Office", the default, and "Zebra"), a recording document
// sink, the scripted UI and the diagnostic log captured.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/print/fake_spooler.h"
#include "platform/ui/scripted_ui.h"
#include "printing/labels/recording_document_sink.h"
#include "tests/support/test_files.h"

namespace labels_test {

std::filesystem::path fixtureFolder();  // tests/fixtures/labels
std::filesystem::path scratchFolder();  // one per test program, emptied at its start

// The database built from fixtures/labels/seed.sql, once per test program.
std::filesystem::path fixtureDatabase();

using test_files::readBytes;
using test_files::writeBytes;

// A document as the golden files write it: each page introduced by "--- page N ---".
std::string pagesText(const labels::PrintedDocument& document);

class LabelsEnvironment {
public:
    LabelsEnvironment();
    ~LabelsEnvironment();
    LabelsEnvironment(const LabelsEnvironment&) = delete;
    LabelsEnvironment& operator=(const LabelsEnvironment&) = delete;

    print::FakeSpooler& spooler() { return *spooler_; }
    labels::RecordingDocumentSink& sink() { return *sink_; }
    ui::ScriptedUi& ui() { return *ui_; }
    const std::vector<std::string>& logLines() const { return *log_; }

private:
    std::shared_ptr<print::FakeSpooler> spooler_;
    std::shared_ptr<labels::RecordingDocumentSink> sink_;
    std::shared_ptr<ui::ScriptedUi> ui_;
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace labels_test
