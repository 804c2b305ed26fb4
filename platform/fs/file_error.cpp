#include "platform/fs/file_error.h"

#include <cerrno>
#include <string>

#include "platform/automation/error.h"
#include "platform/fs/file_io.h"

namespace fs::detail {

void raiseFileError(int error, const std::filesystem::path& file) {
    const std::string where = " (" + file.string() + ")";
    switch (error) {
    case ENOENT: {
        std::error_code ec;
        auto folder = file.parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            automation::raise(errors::PathNotFound, "Path not found" + where);
        automation::raise(errors::FileNotFound, "File not found" + where);
    }
    case ENOTDIR:
        automation::raise(errors::PathNotFound, "Path not found" + where);
    case EACCES:
    case EPERM:
    case EROFS:
        automation::raise(errors::PermissionDenied, "Permission denied" + where);
    default:
        automation::raise(errors::PathFileAccessError, "Path/File access error" + where);
    }
}

}  // namespace fs::detail
