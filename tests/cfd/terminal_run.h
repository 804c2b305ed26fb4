#pragma once
// Runs the host driver on a terminal of its own (a pseudo-terminal, with --interactive), as a
// user at a host would run it: each message box waits for Enter. A test acts while a box waits,
// as the world does while a user has not yet answered.

#include <functional>
#include <string>
#include <vector>

namespace cfdtest {

struct TerminalRun {
    std::string out;  // what the terminal showed, line breaks as "\n"
    int status = -1;
};

// `arguments` follow the driver's path; "--interactive" is added. `whileBoxWaits` gets what
// the terminal has shown so far each time a box waits for Enter; Enter is pressed after it.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments,
                          const std::function<void(const std::string& shown)>& whileBoxWaits);

}  // namespace cfdtest
