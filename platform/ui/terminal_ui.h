#pragma once
// The Ui of the host driver when a person runs it: boxes and forms become lines on a terminal.
//
// A message box prints its title, icon and text and waits for the button: Enter for OK, y or n
// for a question (s and si count as yes), o or c for OK/Cancel. An input box shows the proposed
// text, which Enter keeps; Esc then Enter, or the end of input, cancels.
//
// A modal form is shown as prompts until it hides or unloads: labels and progress bars as
// "name: value", a text box asks for a value with the current one as default, a combo box lists
// numbered entries, a check box asks y/n, a date picker asks yyyy-mm-dd, a grid is printed as a
// table; then it asks which button to press (0 is the close box). At that question
// "edit <row> <column> <value>" and "delete <row>" change the form's grid (counting from 1).
// A form without buttons or input (a waiting window) is left to its timers, on the real clock.

#include <iosfwd>
#include <map>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace ui {

class TerminalUi final : public Ui {
public:
    TerminalUi(std::istream& in, std::ostream& out);

    // Lets the user work with an open form (typically one shown without a modal loop) until
    // they leave it with 0, or the form hides or unloads.
    void interact(Form& form);

    Answer showMessage(const Message& message) override;
    std::optional<std::string> askInput(const InputRequest& request) override;
    void runModal(Form& form) override;
    void shown(Form& form) override;
    void doEvents() override;
    void setBusyPointer(bool busy) override;
    bool busyPointer() const override { return busy_; }
    Clock& clock() override { return clock_; }

private:
    enum class Round { Continue, Leave };
    Round promptRound(Form& form, bool modal);
    void render(Form& form);
    void promptInputs(Form& form);
    Round promptAction(Form& form, bool modal);
    void waitOnTimers(Form& form);
    void printChangedLabels();
    bool readLine(std::string& line);

    std::istream& in_;
    std::ostream& out_;
    SteadyClock clock_;
    bool busy_ = false;
    bool inputEnded_ = false;
    std::map<std::string, std::string> shownCaptions_;  // label captions already printed
};

}  // namespace ui
