#include "tests/support/cups_daemon.h"

#include <cups/cups.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/print/cups_spooler.h"
#include "tests/support/service_rule.h"

namespace fsys = std::filesystem;

namespace cups_test {

namespace {

std::string readAll(const fsys::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

fsys::path root() { return fsys::path(ADDIN_BINARY_DIR) / "cups-daemon"; }
fsys::path spoolFolder() { return root() / "spool"; }

namespace {

std::string reachDaemon(const fsys::path& settingsFolder) {
    if (fsys::exists(root() / "unavailable")) return readAll(root() / "unavailable");
    std::string socket = readAll(root() / "server");
    while (!socket.empty() && (socket.back() == '\n' || socket.back() == '\r')) socket.pop_back();
    if (socket.empty() || !fsys::exists(socket))
        return "the tests' CUPS daemon is not running: run the tests through ctest, which starts it";
    // The user's printer settings (lpoptions) live in HOME, or for root in CUPS_SERVERROOT;
    // both point into the test's own folder. libcups reads them when first used.
    fsys::create_directories(settingsFolder / "home");
    ::setenv("HOME", (settingsFolder / "home").c_str(), 1);
    ::setenv("CUPS_SERVERROOT", settingsFolder.c_str(), 1);
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (print::CupsSpooler::serverAnswers()) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "the tests' CUPS daemon does not answer on " + socket;
}

}  // namespace

std::string use(const fsys::path& settingsFolder) {
    const std::string reason = reachDaemon(settingsFolder);
    return reason.empty() ? reason : service_rule::unavailable("The tests' CUPS daemon", reason);
}

std::string printed(const std::string& printer) { return readAll(root() / "out" / (printer + ".txt")); }

std::vector<std::string> jobTitles(const std::string& printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) titles.push_back(jobs[i].title != nullptr ? jobs[i].title : "");
    cupsFreeJobs(count, jobs);
    return titles;
}

bool waitForOutput(const std::string& printer, std::size_t bytes) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code ignored;
        const auto size = fsys::file_size(root() / "out" / (printer + ".txt"), ignored);
        if (!ignored && size >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace cups_test
