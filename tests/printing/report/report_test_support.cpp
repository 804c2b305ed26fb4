/*
 * Provides the report tests' shared setup: one scratch folder per test program, database files
 * built by running SQL scripts, and an object that installs a scripted UI for the calling thread
 * and clears the report state on entry and exit.
 */
#include "tests/printing/report/report_test_support.h"

#include <map>

#include "platform/db/connection.h"
#include "printing/report/report_state.h"

namespace report_test {

std::filesystem::path fixtureFolder() { return std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/fixtures/report"; }

std::filesystem::path scratchFolder() {
    // A function-local static, so the folder is made on the first call and every later call
    // returns the same path.
    static const std::filesystem::path folder = test_files::freshFolder("brantly-tests");
    return folder;
}

std::filesystem::path databaseFrom(const std::filesystem::path& sqlScript) {
    // Cached by script path, so a script edited during a run is not rebuilt. Files are numbered by
    // the map size before insertion: db0, then db1.
    static std::map<std::filesystem::path, std::filesystem::path> built;
    if (auto it = built.find(sqlScript); it != built.end()) return it->second;
    auto file = scratchFolder() / ("db" + std::to_string(built.size()) + ".sqlite");
    auto connection = db::Connection::create(file.string());
    connection->executeScript(readBytes(sqlScript));
    // The connection is closed before the path is returned, so openDatabase gets a finished file.
    connection->close();
    built[sqlScript] = file;
    return file;
}

std::filesystem::path freshDatabase(const std::string& sql) {
    static int made = 0;
    // Pre-incremented, so the first file is fresh1.
    auto file = scratchFolder() / ("fresh" + std::to_string(++made) + ".sqlite");
    auto connection = db::Connection::create(file.string());
    connection->executeScript(sql);
    connection->close();
    return file;
}

db::DatabaseRef openDatabase(const std::filesystem::path& file) { return db::Database::open(file.string()); }

ReportEnvironment::ReportEnvironment() : ui_(std::make_shared<ui::ScriptedUi>()) {
    ui::installForThread(ui_);
    // The state is reset after the UI is installed. The destructor undoes the two steps in reverse
    // order.
    report::reportState() = {};
}

ReportEnvironment::~ReportEnvironment() {
    report::reportState() = {};
    ui::installForThread(nullptr);
}

}  // namespace report_test
