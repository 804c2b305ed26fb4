#pragma once
// A mailer that delivers and shows nothing and keeps what it was given, for tests and
// unattended runs. The checks of Mailer (attachments, recipients) apply as for the real one.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/mail/mailer.h"

namespace mail {

class RecordingMailer : public Mailer {
public:
    enum class Action { Send, Display };
    struct Call {
        Action action;
        Message message;
        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls() const;
    std::vector<Message> sent() const;
    std::vector<Message> displayed() const;
    void clear();

    // Script: from now on every send and display raises errors::SendFailed or
    // errors::DisplayFailed with this description, as an unreachable server or a missing mail
    // program would; nullopt ends it. Failed calls are not recorded.
    void failWith(std::optional<std::string> description);

protected:
    void deliver(const Message& message) override;
    void show(const Message& message) override;

private:
    void record(Action action, const Message& message);
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::optional<std::string> failure_;
};

}  // namespace mail
