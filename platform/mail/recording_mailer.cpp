#include "platform/mail/recording_mailer.h"

#include "platform/mail/errors.h"

namespace mail {

void RecordingMailer::record(Action action, const Message& message) {
    std::lock_guard lock(mutex_);
    if (failure_)
        automation::raise(action == Action::Send ? errors::SendFailed : errors::DisplayFailed, *failure_);
    calls_.push_back({action, message});
}

void RecordingMailer::deliver(const Message& message) { record(Action::Send, message); }
void RecordingMailer::show(const Message& message) { record(Action::Display, message); }

std::vector<RecordingMailer::Call> RecordingMailer::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Message> RecordingMailer::sent() const {
    std::vector<Message> out;
    for (const auto& call : calls())
        if (call.action == Action::Send) out.push_back(call.message);
    return out;
}

std::vector<Message> RecordingMailer::displayed() const {
    std::vector<Message> out;
    for (const auto& call : calls())
        if (call.action == Action::Display) out.push_back(call.message);
    return out;
}

void RecordingMailer::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingMailer::failWith(std::optional<std::string> description) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(description);
}

}  // namespace mail
