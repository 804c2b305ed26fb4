#include "tests/support/terminal_session.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/driver.h"

namespace driver_support {

namespace {

constexpr int SilenceLimitMillis = 60000;  // a driver that shows nothing for a minute is stuck

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{driverPath(), "--interactive"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

TerminalSession::~TerminalSession() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
}

bool TerminalSession::readMore() {
    if (terminal_ < 0) return false;
    pollfd ready{terminal_, POLLIN, 0};
    if (::poll(&ready, 1, SilenceLimitMillis) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the driver has ended
    // The terminal ends its lines with a carriage return too.
    for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] != '\r') shown_ += buffer[i];
    return true;
}

bool TerminalSession::waitFor(const std::string& text) {
    for (;;) {
        if (const auto at = shown_.find(text, found_); at != std::string::npos) {
            found_ = at + text.size();
            return true;
        }
        if (!readMore()) return false;
    }
}

void TerminalSession::type(const std::string& line) {
    const std::string typed = line + "\n";
    (void)!::write(terminal_, typed.data(), typed.size());
}

int TerminalSession::finish() {
    if (child_ <= 0) return status_;
    while (readMore()) {
    }
    // The terminal closes as the driver ends; a driver still there after a while is stuck.
    int status = 0;
    for (int wait = 0; ::waitpid(child_, &status, WNOHANG) == 0; ++wait) {
        if (wait == 50) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, &status, 0);
            break;
        }
        ::usleep(100000);
    }
    child_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

std::string TerminalSession::shown() const { return shown_; }

}  // namespace driver_support
