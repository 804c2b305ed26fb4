#pragma once
// Answers given in advance, for a run nobody sits in front of: the scripted presenter's queue,
// and the driver's when it drives real windows.
//
// "OK", "Yes", "No" and "Cancel" (letter case ignored) answer a message box and must be one of
// its buttons; a box with only OK takes a queued "OK" and leaves any other answer in the queue
// for the next box or input box. For an input box "Cancel" cancels, "OK" accepts the proposed
// text and any other text is what was typed. With the queue empty an OK box gets OK, OK/Cancel
// gets Cancel, a question gets No and an input box is cancelled.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"

namespace ui {

class AnswerQueue {
public:
    AnswerQueue() = default;
    explicit AnswerQueue(std::vector<std::string> answers) : answers_(std::move(answers)) {}

    void push(std::string answer);
    std::size_t pending() const;

    // Takes the answer the box gets; throws std::logic_error when the queued answer is not one of
    // the box's buttons.
    Answer answerFor(const Message& message);
    // Takes the answer the input box gets: the text, or nullopt for a cancelled box.
    std::optional<std::string> answerFor(const InputRequest& request);

private:
    std::optional<std::string> peek() const;
    std::optional<std::string> take();

    mutable std::mutex mutex_;
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
};

}  // namespace ui
