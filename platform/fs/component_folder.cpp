#include "platform/fs/component_folder.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/automation/error.h"
#include "platform/fs/environment.h"
#include "platform/fs/windows_path.h"

namespace fs {
namespace {

std::mutex folderMutex;
std::map<std::string, std::filesystem::path, std::less<>>& rememberedFolders() {
    static std::map<std::string, std::filesystem::path, std::less<>> folders;
    return folders;
}

std::filesystem::path folderOfFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) real = std::filesystem::absolute(file, ec).lexically_normal();
    return real.parent_path();
}

std::optional<std::filesystem::path> overriddenFolder(std::string_view componentName) {
    auto value = environmentValue(dataFolderVariable(componentName));
    if (!value) value = environmentValue("ADDIN_DATA_DIR");
    if (!value) return std::nullopt;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(*value, ec);
    return ec ? std::filesystem::path(*value) : folder.lexically_normal();
}

// Any address inside this library: the platform libraries share one folder with the components.
void platformAnchor() {}

}  // namespace

std::string dataFolderVariable(std::string_view componentName) {
    return environmentName(componentName) + "_DATA_DIR";
}

std::filesystem::path libraryFolder(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0)
        automation::raise(automation::errors::FileNotFound, "File not found: no loaded library holds the address");
    std::string name = info.dli_fname != nullptr ? info.dli_fname : "";
    // The main program may be reported by the bare name it was started with (or not at all).
    if (name.empty() || name.find('/') == std::string::npos) {
        std::error_code ec;
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) return folderOfFile(self);
        if (name.empty())
            automation::raise(automation::errors::FileNotFound, "File not found: the program's own path is unknown");
    }
    return folderOfFile(name);
}

std::filesystem::path componentFolder(const char* componentName, const void* addressInsideLibrary) {
    std::string_view name = componentName != nullptr ? componentName : "";
    if (auto folder = overriddenFolder(name)) return *folder;

    std::lock_guard lock(folderMutex);
    auto& folders = rememberedFolders();
    if (addressInsideLibrary != nullptr) {
        auto folder = libraryFolder(addressInsideLibrary);
        folders[std::string(name)] = folder;
        return folder;
    }
    if (auto it = folders.find(name); it != folders.end()) return it->second;
    return libraryFolder(reinterpret_cast<const void*>(&platformAnchor));
}

std::filesystem::path besideComponent(const char* componentName, std::string_view relativePath,
                                      const void* addressInsideLibrary) {
    return componentFolder(componentName, addressInsideLibrary) / localPath(relativePath);
}

}  // namespace fs
