#include "tests/cfdi/run/stamping_driver_fixture.h"

#include <iterator>
#include <sstream>

namespace stampingdriver {

std::string fixture(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

// Each character's code drops by one, so "b" becomes "a".
std::string scrambled(const std::string& password) {
    std::string out;
    for (char c : password) out += static_cast<char>(c - 1);
    return out;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    // Single quotes are doubled, so O'Neil becomes 'O''Neil'.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string readText(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> stampedUuidsInLog(const stdfs::path& log) {
    std::vector<std::string> uuids;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // The operation is the text before the first space. A line with no space is taken whole,
        // and its whole text also becomes the UUID, since rfind gives npos and npos + 1 is 0.
        const std::string operation = line.substr(0, line.find(' '));
        if (operation != "timbrar" && operation != "TIMBRAR" && operation != "CONVERT_NATIVE_XML") continue;
        uuids.push_back(line.substr(line.rfind(' ') + 1));
    }
    return uuids;
}

std::vector<std::string> boxesShown(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("MSGBOX ") && !line.starts_with("MSGBOX Reporte")) found.push_back(line);
    return found;
}

std::optional<driver_support::Workspace> StampingDriver::workspace_;
std::unique_ptr<standins::AccountService> StampingDriver::accounts_;
std::unique_ptr<PacService> StampingDriver::sf_;
std::unique_ptr<PacService> StampingDriver::mySuite_;

}  // namespace stampingdriver
