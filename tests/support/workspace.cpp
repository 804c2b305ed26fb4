#include "tests/support/workspace.h"

#include <unistd.h>

#include <cstdlib>

namespace driver_support {

namespace stdfs = std::filesystem;

Workspace::Workspace(const std::string& prefix)
    : folder_(stdfs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))), registration_{{}, -1} {
    stdfs::remove_all(folder_);
    stdfs::create_directories(folder_);
    ::setenv("ADDIN_REGISTRY", (folder_ / "components.reg").c_str(), 1);
    registration_ = run("register");
}

Workspace::~Workspace() {
    ::unsetenv("ADDIN_REGISTRY");
    std::error_code ignored;
    stdfs::remove_all(folder_, ignored);
}

}  // namespace driver_support
