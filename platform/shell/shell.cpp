#include "platform/shell/shell.h"

#include <mutex>

#include "platform/shell/system_shell.h"

namespace shell {
namespace {

std::mutex installMutex;
std::shared_ptr<Shell>& installed() {
    static std::shared_ptr<Shell> shell;
    return shell;
}

}  // namespace

Shell::~Shell() = default;

void install(std::shared_ptr<Shell> shell) {
    std::lock_guard lock(installMutex);
    installed() = std::move(shell);
}

std::shared_ptr<Shell> current() {
    std::lock_guard lock(installMutex);
    auto& shell = installed();
    if (!shell) shell = std::make_shared<SystemShell>();
    return shell;
}

}  // namespace shell
