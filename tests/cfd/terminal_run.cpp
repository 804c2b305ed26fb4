#include "tests/cfd/terminal_run.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

#include "tests/support/driver.h"

namespace cfdtest {

namespace {

// An OK box's prompt: "Enter: " and the button's caption, then " > ".
constexpr std::string_view OkPromptStart = "Enter: ";
constexpr std::string_view PromptEnd = " > ";
constexpr int SilenceLimitMillis = 60000;  // a driver that shows nothing for a minute is stuck

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

TerminalRun runOnTerminal(const std::vector<std::string>& arguments,
                          const std::function<void(const std::string& shown)>& whileBoxWaits) {
    std::vector<std::string> words{driver_support::driverPath(), "--interactive"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    TerminalRun run;
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) return run;
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string shown;
    std::size_t answered = 0;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, SilenceLimitMillis) <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the driver has ended
        shown.append(buffer, static_cast<std::size_t>(n));
        for (;;) {
            const std::size_t at = shown.find(OkPromptStart, answered);
            const std::size_t end = at == std::string::npos ? at : shown.find(PromptEnd, at);
            if (end == std::string::npos) break;
            answered = end + PromptEnd.size();
            whileBoxWaits(withoutCarriageReturns(shown));
            (void)!::write(terminal, "\n", 1);
        }
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.out = withoutCarriageReturns(shown);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace cfdtest
