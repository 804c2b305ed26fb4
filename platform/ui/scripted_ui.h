#pragma once
// The Ui for tests and unattended runs: nobody sits in front of it. Every box is recorded and
// answered from a queue of answer texts; a form shown modally is driven by the script registered
// under its name; time is a manual clock unless another is given, so timers never make a run wait.
//
// With an output stream it is also the driver's "queued answers" mode: one line per box or form,
//   MSGBOX <title> | <icon> | <text>          (line breaks in the text written as \n)
//   INPUTBOX <title> | <prompt> | <default text>
//   FORM <name> | <caption> | modal            (or modeless)
//
// Answers: "OK", "Yes", "No" and "Cancel" (letter case ignored) answer a message box and must be
// one of its buttons; a box with only OK takes a queued "OK" and leaves any other answer in the
// queue for the next box or input box. For an input box "Cancel" cancels, "OK" accepts the proposed text and any
// other text is what was typed. With the queue empty an OK box gets OK, OK/Cancel gets Cancel, a
// question gets No and an input box is cancelled.
//
// A modal form: its script runs (a callback that fills controls and presses buttons). While the
// form is still shown after that, its enabled timers are made due one after another on the clock
// (a bounded number of rounds) until the form hides or unloads; a form still shown then is closed
// through its close box, and one that refuses that raises an error.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/answer_queue.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace ui {

class ScriptedUi final : public Ui {
public:
    using Script = std::function<void(Form&)>;

    struct ShownMessage : Message {
        Answer answer = Answer::OK;
    };
    struct AskedInput : InputRequest {
        std::optional<std::string> answer;
    };
    struct ShownForm {
        std::string name;
        std::string caption;
        bool modal = false;
    };

    // Timer rounds a modal form gets before it is closed.
    static constexpr int MaxTimerRounds = 10000;

    explicit ScriptedUi(std::ostream* out = nullptr);
    ScriptedUi(std::vector<std::string> answers, std::ostream* out);

    void queue(std::string answer);
    void queue(Answer answer);
    std::size_t pendingAnswers() const;

    // The script for every modal showing of the named form (replaces an earlier one).
    void onForm(std::string formName, Script script);
    // Runs at every doEvents, before the timers: lets a test act while an operation is running,
    // such as pressing a non-modal window's Cancel button.
    void onYield(std::function<void()> hook);

    // Time: a manual clock by default; advance() moves it (and only it). Set another clock before
    // any form is loaded.
    void setClock(std::shared_ptr<Clock> clock);
    void advance(Millis by);
    // Ticks one timer of an open form now.
    void tick(std::string_view formName, std::string_view timerName);

    std::vector<ShownMessage> messages() const;
    std::vector<AskedInput> inputs() const;
    std::vector<ShownForm> formsShown() const;
    // Every setting of the busy pointer, in order.
    std::vector<bool> busyPointerHistory() const;
    void clearRecords();

    Answer showMessage(const Message& message) override;
    std::optional<std::string> askInput(const InputRequest& request) override;
    void runModal(Form& form) override;
    void shown(Form& form) override;
    void doEvents() override;
    void setBusyPointer(bool busy) override;
    bool busyPointer() const override;
    Clock& clock() override;

private:
    void recordForm(const Form& form, bool modal);
    void print(const std::string& line);

    mutable std::mutex mutex_;
    std::ostream* out_;
    AnswerQueue answers_;
    std::map<std::string, Script> scripts_;  // by upper-cased form name
    std::function<void()> yieldHook_;
    std::shared_ptr<Clock> clock_;
    std::vector<ShownMessage> messages_;
    std::vector<AskedInput> inputs_;
    std::vector<ShownForm> forms_;
    std::vector<bool> busyHistory_;
    bool busy_ = false;
};

}  // namespace ui
