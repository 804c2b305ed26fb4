#pragma once
// Whole files read and written at once, as bytes, as UTF-8 text or as Windows-1252 text.
// Every file the system writes is written through writeFile, whole or not at all: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the temporary is then renamed
// over the file. A write that fails (a full disk, say) removes the temporary and leaves the old
// file as it was, or no file where there was none; no empty or cut file is ever left under the
// file's name. (space_fault.h tells how a test makes the disk full.)
// Failures raise the automation errors the original runtime raises for files: "File not
// found" (53), "Path not found" (76), "Permission denied" (70), "Disk full" (61), "Path/File
// access error" (75), each with the file as its subject (the clerk's words name it).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/automation/clerk_words.h"
#include "platform/automation/variant.h"

namespace fs {

namespace errors {
inline constexpr int FileNotFound = automation::errors::FileNotFound;
inline constexpr int DiskFull = automation::errors::DiskFull;
inline constexpr int PermissionDenied = automation::errors::PermissionDenied;
inline constexpr int PathFileAccessError = automation::errors::PathFileAccessError;
inline constexpr int PathNotFound = automation::errors::PathNotFound;
}  // namespace errors

// The file's bytes as they are (in a string, as the text functions hold bytes).
std::string readFile(const std::filesystem::path& file);
automation::Bytes readBytes(const std::filesystem::path& file);

// Creates the file or replaces it, whole or not at all. The folder must exist. A replaced file
// keeps its permissions; a file the user may not write is not replaced ("Permission denied").
// A symbolic link is written through. A device or a pipe in the file's place is written to
// directly, having no content to keep.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// The same for a file only its owner may read and write (mode 0600, also when it replaces a file
// of other permissions): what the other users of a shared folder are not to read.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes);
void writeBytes(const std::filesystem::path& file, const automation::Bytes& bytes);
// The bytes added at the end of the file (created when missing), the whole file written again as
// writeFile writes it: the file holds either its old content or the old and the new.
void appendFile(const std::filesystem::path& file, std::string_view bytes);

// A Windows-1252 file read into UTF-8, and UTF-8 written as Windows-1252 (characters the code
// page lacks become "?").
std::string readCp1252(const std::filesystem::path& file);
void writeCp1252(const std::filesystem::path& file, std::string_view utf8);

// Creates the folder (one level) unless it is there. What kept it from being made is raised with
// the folder as the subject, written with its final separator so that it reads as a folder:
// PathNotFound naming the folder it was to go in when that is missing, PermissionDenied when
// the user may not create it, DiskFull, else PathFileAccessError.
void createFolder(const std::filesystem::path& folder);

}  // namespace fs
