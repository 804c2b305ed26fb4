#include "platform/fs/file_error.h"

#include <cerrno>
#include <string>

#include "platform/automation/error.h"
#include "platform/fs/file_io.h"

namespace fs::detail {

namespace {

[[noreturn]] void raise(int number, const char* text, const std::filesystem::path& file) {
    automation::raiseAbout(number, std::string(text) + " (" + file.string() + ")", file.string());
}

}  // namespace

void raiseFileError(int error, const std::filesystem::path& file) {
    switch (error) {
    case ENOENT: {
        std::error_code ec;
        auto folder = file.parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) raise(errors::PathNotFound, "Path not found", file);
        raise(errors::FileNotFound, "File not found", file);
    }
    case ENOTDIR:
        raise(errors::PathNotFound, "Path not found", file);
    case EACCES:
    case EPERM:
    case EROFS:
        raise(errors::PermissionDenied, "Permission denied", file);
    case ENOSPC:
    case EDQUOT:
        raise(errors::DiskFull, "Disk full", file);
    default:
        raise(errors::PathFileAccessError, "Path/File access error", file);
    }
}

}  // namespace fs::detail
