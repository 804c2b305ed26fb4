#pragma once
// The Ui of the host driver when a person runs it: boxes and forms become lines on a terminal,
// in the words of the windows and in Spanish.
//
// A message box prints its title, icon and text and waits for the button: Enter for Aceptar,
// s or n for a question, a or c for Aceptar/Cancelar. An input box shows the proposed text,
// which Enter keeps; Esc then Enter, or the end of input, cancels.
//
// A modal form is shown as prompts until it hides or unloads, laid out as arrangement.h says:
// texts of their own and progress bars are printed, each field is asked for by the caption that
// names it with its current value as the default (a list as numbered entries, a check box s/n, a
// date in the regional short date), a grid is printed as a table; then it asks which button to
// press, numbered by their captions (0 is the close box). At that question "editar <fila>
// <columna> <valor>", "borrar <fila>" and "elegir <fila>" change the form's grid (counting from 1).
// A form without buttons or input (a waiting window) is left to its timers, on the real clock.

#include <iosfwd>
#include <map>
#include <string>

#include "platform/ui/arrangement.h"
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
    // The form's lines top to bottom: texts, progress bars and grids printed, and with `ask` each
    // field asked for in its place.
    void presentLines(Form& form, bool ask);
    void printText(const Form& form, const Label& label);
    void promptField(const ArrangedLine& line, std::size_t index);
    Round promptAction(Form& form, bool modal);
    void gridCommand(Grid& grid, const std::string& line);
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
