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
    // EPERM is a file system that does not do what was asked (a hard link on FAT or a share, a
    // mode it keeps no such thing as), not a user without rights: the clerk is not sent to ask for
    // access they have.
    case EACCES:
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

namespace fs {

void createFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    // Made here, or by another desk meanwhile.
    if (std::filesystem::create_directory(folder, ec) || std::filesystem::is_directory(folder)) return;
    const std::filesystem::path asFolder = folder / "";
    const std::string subject = asFolder.string();
    switch (ec.value()) {
    case ENOENT:
    case ENOTDIR: {
        const std::string parent = (asFolder.parent_path().parent_path() / "").string();
        automation::raiseAbout(errors::PathNotFound, "Path not found (" + subject + ")", parent);
    }
    case EACCES:
    case EROFS:
        automation::raiseAbout(errors::PermissionDenied, "Permission denied (" + subject + ")", subject);
    case ENOSPC:
    case EDQUOT:
        automation::raiseAbout(errors::DiskFull, "Disk full (" + subject + ")", subject);
    default:
        automation::raiseAbout(errors::PathFileAccessError,
                               "Path/File access error (" + subject + "): " + ec.message(), subject);
    }
}

}  // namespace fs
