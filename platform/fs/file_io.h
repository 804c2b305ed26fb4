#pragma once
// Whole files read and written at once, as bytes, as UTF-8 text or as Windows-1252 text.
// Failures raise the automation errors the original runtime raises for files: "File not
// found" (53), "Path not found" (76), "Permission denied" (70), "Path/File access error" (75).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace fs {

namespace errors {
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
}  // namespace errors

// The file's bytes as they are (in a string, as the text functions hold bytes).
std::string readFile(const std::filesystem::path& file);
automation::Bytes readBytes(const std::filesystem::path& file);

// Creates the file or replaces its content. The folder must exist.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
void writeBytes(const std::filesystem::path& file, const automation::Bytes& bytes);

// A Windows-1252 file read into UTF-8, and UTF-8 written as Windows-1252 (characters the code
// page lacks become "?").
std::string readCp1252(const std::filesystem::path& file);
void writeCp1252(const std::filesystem::path& file, std::string_view utf8);

}  // namespace fs
