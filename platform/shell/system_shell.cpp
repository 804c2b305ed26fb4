#include "platform/shell/system_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/automation/diagnostic_log.h"
#include "platform/automation/error.h"
#include "platform/fs/environment.h"

extern char** environ;

namespace shell {
namespace {

constexpr int FileNotFound = 53;

// Owns the spawn attributes and file actions so that every road out destroys them.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Detached from the caller's terminal and signals: no input, own session, default signal
    // handling and an empty signal mask whatever the host had set.
    void hide() {
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
        flags |= POSIX_SPAWN_SETSID;
#endif
        posix_spawnattr_setflags(&attributes_, flags);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }

    // The program's standard output goes to `fd` (the write end of a pipe), or nowhere.
    void sendOutputTo(int fd) { posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO); }
    void discardOutput() { posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0); }

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

// Nobody waits for a started program; this keeps it from lingering as a zombie once it ends.
// What it writes on its standard output (a print program's "request id is ...") is the
// program's own talk, not the host's: it goes to the diagnostic log, line by line.
void reapWhenDone(pid_t pid, int output, std::string program) {
    std::thread([pid, output, program = std::move(program)] {
        if (output >= 0) {
            std::string pending;
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(output, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                pending.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                    automation::logDiagnostic(program + ": " + pending.substr(0, end));
            }
            if (!pending.empty()) automation::logDiagnostic(program + ": " + pending);
            ::close(output);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The caller's environment with `overrides` in place of the variables of the same names.
std::vector<std::string> childEnvironment(const Environment& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!overrides.contains(std::string(text.substr(0, text.find('='))))) entries.emplace_back(text);
    }
    for (const auto& [name, value] : overrides) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace

std::string SystemShell::opener() { return fs::environmentValue("ADDIN_OPENER").value_or("xdg-open"); }

bool SystemShell::open(const std::string& target) {
    try {
        start(opener(), {target});
        return true;
    } catch (const automation::AutomationError&) {
        return false;
    }
}

int SystemShell::start(const std::string& program, const std::vector<std::string>& arguments,
                       const Environment& environment) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    std::vector<char*> envp;
    char** childEnv = environ;
    if (!environment.empty()) {
        variables = childEnvironment(environment);
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        childEnv = envp.data();
    }

    SpawnSetup setup;
    setup.hide();
    // The program's standard output, read by the reaper; without a pipe it writes to /dev/null.
    int output[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) == 0)
        setup.sendOutputTo(output[1]);
    else
        setup.discardOutput();
    pid_t pid = 0;
    const bool onPath = program.find('/') == std::string::npos;
    int error = onPath ? posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), childEnv)
                       : posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), childEnv);
    if (output[1] >= 0) ::close(output[1]);
    if (error != 0) {
        if (output[0] >= 0) ::close(output[0]);
        automation::raiseAbout(FileNotFound, "File not found: " + program + " (" + std::strerror(error) + ")",
                               program);
    }
    reapWhenDone(pid, output[0], std::filesystem::path(program).filename().string());
    return static_cast<int>(pid);
}

}  // namespace shell
