#include "platform/shell/recording_shell.h"

#include "platform/automation/error.h"

namespace shell {

bool RecordingShell::open(const std::string& target) {
    std::lock_guard lock(mutex_);
    calls_.push_back({Kind::Open, target, {}, {}});
    return openResult_;
}

int RecordingShell::start(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& environment) {
    std::lock_guard lock(mutex_);
    calls_.push_back({Kind::Start, program, arguments, environment});
    if (missing_.count(program) != 0) automation::raiseAbout(53, "File not found: " + program, program);
    return nextProcessId_++;
}

void RecordingShell::makeMissing(const std::string& program) {
    std::lock_guard lock(mutex_);
    missing_.insert(program);
}

void RecordingShell::setOpenResult(bool result) {
    std::lock_guard lock(mutex_);
    openResult_ = result;
}

std::vector<RecordingShell::Call> RecordingShell::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingShell::opened() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> targets;
    for (const auto& call : calls_)
        if (call.kind == Kind::Open) targets.push_back(call.target);
    return targets;
}

std::vector<RecordingShell::Call> RecordingShell::started() const {
    std::lock_guard lock(mutex_);
    std::vector<Call> result;
    for (const auto& call : calls_)
        if (call.kind == Kind::Start) result.push_back(call);
    return result;
}

void RecordingShell::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace shell
