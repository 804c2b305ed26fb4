#include "tests/support/driver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace driver_support {

namespace {

// The texts of lower layers that no box may show the clerk, nor an error raised to the host
// (the driver prints it as "ERROR <number>: <description>"): every run of the driver in every
// test is held to it.
void expectNoLowerLayerTextInABox(const std::string& out) {
    static const char* const texts[] = {"database is locked", "database or disk is full", "Path/File access error",
                                        "Type mismatch", "Disk full", "File not found", "Path not found",
                                        "Permission denied", "No mail server is configured",
                                        "Missing configuration value", "The message has no recipient",
                                        "The mail draft", "The service description", "The answer of the service",
                                        // the HTTP library's own
                                        "transfer closed", "Failed to connect", "Empty reply from server",
                                        "Couldn't connect", "timed out",
                                        // the runtime's and the database engine's own
                                        "Either BOF or EOF", "Invalid procedure call or argument",
                                        "Object variable or With block variable not set", "no such column",
                                        "no such table", "Item cannot be found in the collection",
                                        "attempt to write a readonly database", "disk I/O error",
                                        "database disk image is malformed"};
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MSGBOX ", 0) != 0 && line.rfind("ERROR ", 0) != 0) continue;
        for (const char* text : texts)
            EXPECT_EQ(line.find(text), std::string::npos) << "the clerk reads a lower layer's own text: " << line;
    }
}

}  // namespace

std::string driverPath() { return ADDIN_DRIVER; }

std::string quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string quoteAll(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + quote(w);
    return out;
}

namespace {

// Runs a shell line that starts the driver, reading what it prints.
Result runLine(const std::string& line) {
    FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
    Result r{{}, -1};
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    expectNoLowerLayerTextInABox(r.out);
    return r;
}

}  // namespace

Result run(const std::string& arguments) { return runLine(quote(driverPath()) + " " + arguments); }

Result run(const std::vector<std::string>& words) { return run(quoteAll(words)); }

Result run(const std::vector<std::string>& environment, const std::vector<std::string>& words) {
    return runLine("env " + quoteAll(environment) + " " + quote(driverPath()) + " " + quoteAll(words));
}

Result runWithin(int seconds, const std::vector<std::string>& environment, const std::vector<std::string>& words) {
    return runLine("timeout -k 5 " + std::to_string(seconds) + " env " + quoteAll(environment) + " " +
                   quote(driverPath()) + " " + quoteAll(words));
}

Result runAsOrdinaryUser(const std::string& arguments) {
    if (::geteuid() != 0) return run(arguments);
    return runLine("setpriv --reuid=65534 --regid=65534 --clear-groups -- " + quote(driverPath()) + " " + arguments);
}

void makeReadOnly(const std::string& databaseFile) {
    namespace stdfs = std::filesystem;
    using stdfs::perms;
    stdfs::permissions(databaseFile, perms::owner_read | perms::group_read | perms::others_read);
    stdfs::permissions(stdfs::path(databaseFile).parent_path(),
                       perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                           perms::others_exec);
}

std::vector<std::string> oneReadOfPageFailing(const std::string& databaseFile, long long page) {
    // The page size is the header's two bytes at 16, big-endian; 1 stands for 65536.
    std::ifstream file(databaseFile, std::ios::binary);
    unsigned char size[2] = {};
    file.seekg(16);
    file.read(reinterpret_cast<char*>(size), 2);
    EXPECT_TRUE(file) << "no SQLite header in " << databaseFile;
    const long long pageSize = size[0] == 0 && size[1] == 1 ? 65536 : size[0] * 256 + size[1];
    return {"LD_PRELOAD=" ADDIN_SHARE_SHIM, "ADDIN_SHARE_FAULT=read-fails-once", "ADDIN_SHARE_FOLDER=" + databaseFile,
            "ADDIN_SHARE_READ_AT=" + std::to_string((page - 1) * pageSize)};
}

std::vector<std::string> shownLinesNaming(const std::string& out, const std::string& file) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if ((line.starts_with("MSGBOX ") || line.starts_with("ERROR ")) && line.find("«" + file + "»") != std::string::npos)
            found.push_back(line);
    return found;
}

std::vector<std::string> oneCallOfTheFileFailing(const std::string& databaseFile, bool write, long long number,
                                                 const std::string& mark) {
    return {"LD_PRELOAD=" ADDIN_SHARE_SHIM, std::string("ADDIN_SHARE_FAULT=") + (write ? "write" : "read") + "-fails-once",
            "ADDIN_SHARE_FOLDER=" + databaseFile, "ADDIN_SHARE_NUMBER=" + std::to_string(number),
            "ADDIN_SHARE_FAILED_MARK=" + mark};
}

}  // namespace driver_support
