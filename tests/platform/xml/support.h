#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/automation/error.h"

namespace xml_test {

// The description of the AutomationError raised by `action`; empty when nothing was raised.
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::AutomationError& e) {
        return e.description().empty() ? "(raised without a description)" : e.description();
    }
    return {};
}

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(ADDIN_SOURCE_DIR) / "tests/platform/xml/fixtures" / name;
}

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("xml_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace xml_test
