#include "platform/fs/windows_path.h"

#include <algorithm>
#include <cctype>

#include "platform/fs/environment.h"

namespace fs {
namespace {

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

std::string localPath(std::string_view windowsPath) {
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!hasDrive(path)) return path;

    std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    std::string rest = path.substr(2);
    auto root = environmentValue("ADDIN_DRIVE_" + letter);
    if (!root) return rest;
    // "C:" alone and "C:rest" (relative to the drive's current folder) both start at the root.
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    if (root->back() != '/' && !rest.empty()) *root += '/';
    return *root + rest;
}

std::string folderPrefix(std::string_view folder) {
    std::string path = localPath(folder);
    if (path.empty()) return path;
    const auto last = path.find_last_not_of('/');
    // Only separators: the root itself.
    path.erase(last == std::string::npos ? 0 : last + 1);
    return path + '/';
}

}  // namespace fs
