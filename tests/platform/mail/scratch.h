#pragma once
// A folder of this test run for attachments and drafts, removed when the tests end.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mail_test {

inline std::filesystem::path scratchFolder() {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("mail_test_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

inline std::string writeFile(const std::string& name, const std::string& content) {
    const auto path = scratchFolder() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

}  // namespace mail_test
