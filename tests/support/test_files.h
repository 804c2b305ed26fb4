#pragma once
// Files of a test program: a scratch folder of its own and whole files read and written as bytes.

#include <filesystem>
#include <string>

namespace test_files {

// <temp>/<prefix>-<pid>, emptied of what an earlier run of the same process id left, and made.
std::filesystem::path freshFolder(const std::string& prefix);

// The file's bytes as they stand; "" when it cannot be read.
std::string readBytes(const std::filesystem::path& file);
// Replaces the file's content with the bytes.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace test_files
