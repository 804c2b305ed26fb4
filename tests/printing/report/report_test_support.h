#pragma once
// What the report tests share: a scratch folder, fixture databases built from SQL, the
// scripted UI that records message boxes, and the per-thread report state put back to its start.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/test_files.h"

namespace report_test {

std::filesystem::path fixtureFolder();  // tests/fixtures/report
std::filesystem::path scratchFolder();  // one per test program, emptied at its start

// A database file made from the SQL script once per test program (by script path).
std::filesystem::path databaseFrom(const std::filesystem::path& sqlScript);
// A new database file made from the SQL text at every call.
std::filesystem::path freshDatabase(const std::string& sql);
db::DatabaseRef openDatabase(const std::filesystem::path& file);

using test_files::readBytes;
using test_files::writeBytes;

// Installs a scripted UI for the calling thread for the lifetime of the object and resets the
// per-thread report state.
class ReportEnvironment {
public:
    ReportEnvironment();
    ~ReportEnvironment();
    ui::ScriptedUi& ui() { return *ui_; }

private:
    std::shared_ptr<ui::ScriptedUi> ui_;
};

}  // namespace report_test
