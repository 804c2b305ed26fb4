#pragma once
// Opening a file with the program the desktop associates with it, and starting a program
// without waiting for it. Reached through an installable interface so that tests and the
// driver can record what would have been launched instead of launching it.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shell {

// Variables a started program gets on top of the caller's own environment, each replacing a
// variable of the same name.
using Environment = std::map<std::string, std::string>;

class Shell {
public:
    virtual ~Shell();

    // Hands `target` (a file or an address) to the opener program. True when the opener could
    // be started; what the opener then does is not waited for.
    virtual bool open(const std::string& target) = 0;

    // Starts `program` with `arguments`, each one argv element exactly as given (no shell, no
    // quoting). A program without "/" is looked up on PATH. The program runs hidden: no
    // terminal input, its own session, and what it writes on its standard output goes to the
    // diagnostic log, never the host's. Returns its process id without waiting; raises
    // "File not found" (53) when it cannot be started. `environment` is given to the program
    // alone; the caller's own environment is not changed.
    virtual int start(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment = {}) = 0;
};

// The shell every caller in the process uses. Installing nullptr goes back to the system shell.
void install(std::shared_ptr<Shell> shell);
std::shared_ptr<Shell> current();

}  // namespace shell
