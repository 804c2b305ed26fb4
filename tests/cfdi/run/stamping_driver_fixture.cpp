#include "tests/cfdi/run/stamping_driver_fixture.h"

namespace stampingdriver {

std::string fixture(const std::string& relative) { return std::string(ADDIN_SOURCE_DIR) + "/" + relative; }

std::string scrambled(const std::string& password) {
    std::string out;
    for (char c : password) out += static_cast<char>(c - 1);
    return out;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::optional<driver_support::Workspace> StampingDriver::workspace_;
std::unique_ptr<standins::AccountService> StampingDriver::accounts_;
std::unique_ptr<PacService> StampingDriver::sf_;
std::unique_ptr<PacService> StampingDriver::mySuite_;

}  // namespace stampingdriver
