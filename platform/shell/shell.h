#pragma once
// Opening a file with the program the desktop associates with it, and starting a program
// without waiting for it. Reached through an installable interface so that tests and the
// driver can record what would have been launched instead of launching it.

#include <memory>
#include <string>
#include <vector>

namespace shell {

class Shell {
public:
    virtual ~Shell();

    // Hands `target` (a file or an address) to the opener program. True when the opener could
    // be started; what the opener then does is not waited for.
    virtual bool open(const std::string& target) = 0;

    // Starts `program` with `arguments`, each one argv element exactly as given (no shell, no
    // quoting). A program without "/" is looked up on PATH. The program runs hidden: no
    // terminal input, its own session. Returns its process id without waiting; raises
    // "File not found" (53) when it cannot be started.
    virtual int start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The shell every caller in the process uses. Installing nullptr goes back to the system shell.
void install(std::shared_ptr<Shell> shell);
std::shared_ptr<Shell> current();

}  // namespace shell
