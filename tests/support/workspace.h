#pragma once
// A scratch folder for a test that runs the host driver: its own component registry, with the
// components of this build registered in it.

#include <filesystem>
#include <string>

#include "tests/support/driver.h"

namespace driver_support {

class Workspace {
public:
    // <temp>/<prefix>-<pid>, emptied of what an earlier run left; ADDIN_REGISTRY names the
    // registry in it for as long as the workspace lives.
    explicit Workspace(const std::string& prefix);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // What "register" answered when the workspace was made; a test asserts on it.
    const Result& registration() const { return registration_; }

private:
    std::filesystem::path folder_;
    Result registration_;
};

}  // namespace driver_support
