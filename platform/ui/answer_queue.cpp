#include "platform/ui/answer_queue.h"

#include <stdexcept>

#include "platform/ui/names.h"
#include "platform/ui/transcript.h"

namespace ui {

void AnswerQueue::push(std::string answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::size_t AnswerQueue::pending() const {
    std::lock_guard lock(mutex_);
    return answers_.size() - next_;
}

std::optional<std::string> AnswerQueue::peek() const {
    std::lock_guard lock(mutex_);
    if (next_ >= answers_.size()) return std::nullopt;
    return answers_[next_];
}

std::optional<std::string> AnswerQueue::take() {
    std::lock_guard lock(mutex_);
    if (next_ >= answers_.size()) return std::nullopt;
    return answers_[next_++];
}

Answer AnswerQueue::answerFor(const Message& message) {
    // A box with OK alone has nothing to choose: it takes an "OK" from the queue but leaves any
    // other answer for the question it is meant for.
    auto next = peek();
    bool takesAnswer = message.buttons != Buttons::OK || (next && parseAnswer(*next) == Answer::OK);
    auto queued = takesAnswer ? take() : std::nullopt;
    if (!queued) return unattendedAnswer(message.buttons);
    auto parsed = parseAnswer(*queued);
    if (!parsed || !offers(message.buttons, *parsed))
        throw std::logic_error("the queued answer \"" + *queued + "\" does not fit the message box \"" +
                               oneLine(message.text) + "\"");
    return *parsed;
}

std::optional<std::string> AnswerQueue::answerFor(const InputRequest& request) {
    auto queued = take();
    if (!queued || sameName(*queued, "Cancel")) return std::nullopt;
    if (sameName(*queued, "OK")) return request.defaultText;
    return queued;
}

}  // namespace ui
