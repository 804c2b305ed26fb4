#include "cfd/files/folders.h"

#include <filesystem>
#include <system_error>

#include "core/component.h"
#include "core/documents.h"
#include "core/shell_open.h"
#include "platform/automation/error.h"
#include "platform/fs/component_folder.h"
#include "platform/fs/file_io.h"
#include "platform/fs/windows_path.h"

namespace cfd::files {

namespace stdfs = std::filesystem;

std::string componentFolder() {
    return fs::folderPrefix(fs::componentFolder(core::componentName().c_str(), core::componentAddress()).string());
}

std::string cfdSubfolder() { return core::cfdDocumentsFolder(nullptr, true); }

std::string passingPrintoutPath(const std::string& templateName, std::int16_t documentType, std::int32_t documentId) {
    return componentFolder() + templateName + "_" + std::to_string(documentType) + "-" + std::to_string(documentId) +
           ".htm";
}

std::string cfdDocumentsFolder(db::Connection* conn) { return core::cfdDocumentsFolder(conn); }

void ensureFolder(const std::string& folder) {
    fs::createFolder(fs::localPath(folder));
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return stdfs::is_regular_file(fs::localPath(path), ec);
}

void writeWholeFile(const std::string& path, const automation::Bytes& bytes) { fs::writeBytes(fs::localPath(path), bytes); }

void openFile(const std::string& folder, const std::string& name) { core::shellOpen("OPEN", folder + name, "", folder, 1); }

}  // namespace cfd::files
