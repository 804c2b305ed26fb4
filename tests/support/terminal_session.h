#pragma once
// The host driver on a terminal of its own (a pseudo-terminal, with --interactive), as a person at
// a host runs it: the test reads what the terminal shows and types its lines once the prompt it
// waits for is there, as the person does.

#include <sys/types.h>

#include <string>
#include <vector>

namespace driver_support {

class TerminalSession {
public:
    // Starts the driver with "--interactive" and the arguments.
    explicit TerminalSession(const std::vector<std::string>& arguments);
    // Ends a driver still running.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Waits until the terminal shows `text` after what the last wait found; false when the driver
    // ends, or shows nothing for a minute, first.
    bool waitFor(const std::string& text);
    // Types the line and Enter.
    void type(const std::string& line);
    // Waits for the driver to end and gives its exit status (-1 when it did not exit by itself).
    int finish();
    // What the terminal showed so far, line breaks as "\n".
    std::string shown() const;

private:
    bool readMore();

    int terminal_ = -1;
    pid_t child_ = -1;
    std::string shown_;
    std::size_t found_ = 0;
    int status_ = -1;
};

}  // namespace driver_support
