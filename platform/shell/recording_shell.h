#pragma once
// A shell that launches nothing and keeps what it was asked, for tests and unattended runs.

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/shell.h"

namespace shell {

class RecordingShell : public Shell {
public:
    enum class Kind { Open, Start };
    struct Call {
        Kind kind;
        std::string target;  // the file opened, or the program started
        std::vector<std::string> arguments;
        Environment environment = {};  // what a started program was given on top of the caller's
        bool operator==(const Call&) const = default;
    };

    bool open(const std::string& target) override;
    int start(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment = {}) override;

    // Script: starting this program raises as a missing program does; open answers `result`.
    void makeMissing(const std::string& program);
    void setOpenResult(bool result);

    std::vector<Call> calls() const;
    std::vector<std::string> opened() const;
    std::vector<Call> started() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::set<std::string> missing_;
    bool openResult_ = true;
    int nextProcessId_ = 1000;
};

}  // namespace shell
