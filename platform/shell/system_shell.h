#pragma once
// The real shell: posix_spawn for programs, and for opening a file the program named in
// ADDIN_OPENER, else "xdg-open".

#include "platform/shell/shell.h"

namespace shell {

class SystemShell : public Shell {
public:
    bool open(const std::string& target) override;
    int start(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment = {}) override;

    // The opener program in use (ADDIN_OPENER read at every call).
    static std::string opener();
};

}  // namespace shell
