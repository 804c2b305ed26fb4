#include "tests/support/workspace.h"

#include <cstdlib>

#include "tests/support/test_files.h"

namespace driver_support {

namespace stdfs = std::filesystem;

Workspace::Workspace(const std::string& prefix)
    : folder_(test_files::freshFolder(prefix)), registration_{{}, -1} {
    ::setenv("ADDIN_REGISTRY", (folder_ / "components.reg").c_str(), 1);
    registration_ = run("register");
}

Workspace::~Workspace() {
    ::unsetenv("ADDIN_REGISTRY");
    std::error_code ignored;
    stdfs::remove_all(folder_, ignored);
}

}  // namespace driver_support
