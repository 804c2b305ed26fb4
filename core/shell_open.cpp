#include "core/shell_open.h"

#include "core/diagnostics.h"
#include "platform/fs/windows_path.h"
#include "platform/shell/shell.h"

namespace core {

void shellOpen(const std::string& operation, const std::string& file, const std::string& parameters,
               const std::string& directory, std::int32_t showCmd) {
    if (!shell::current()->open(fs::localPath(file))) logSkippedFailure("ShellOpen", "the desktop opener could not be started");
}

}  // namespace core
