#pragma once
// The Ui of the host driver when a person runs it: boxes and forms become lines on a terminal,
// in the words of the windows and in Spanish.
//
// A message box prints its title, icon and text and waits for the button: Enter for Aceptar,
// s or n for a question, a or c for Aceptar/Cancelar. An input box shows the proposed text,
// which Enter keeps; Esc then Enter, or the end of input, cancels.
//
// A modal form is shown as prompts until it hides or unloads, laid out as arrangement.h says:
// texts of their own and progress bars are printed, each field is asked for by the caption beside
// it (or, with none, by its accessible name) with its current value as the default (a list as
// numbered entries, a check box s/n, a date in the regional short date), a grid is printed as a
// table (a text a cell refused shown as refused); then it asks which button to press, numbered by
// their captions (0 is the close box). A field or cell that refuses what was typed says why and is
// asked again at once. When a button leaves the form open (a refusal), the next round asks only
// the field the form's code put the focus on (on a grid, the cell it refuses); at the question, a
// field's name asks that field again. At that question "agregar", "editar <fila> <columna>
// [<valor>]", "borrar <fila>" and "elegir <fila>" change the form's grid (counting from 1);
// "agregar" asks the new row's columns, those it takes first first, and "editar" without a value
// asks the cell. A drop-down cell, as a list, shows its entries numbered and takes one by its
// number or by its text.
// A form without buttons or input (a waiting window) is left to its timers, on the real clock,
// while the person may close it with 0 (when the terminal can tell that a line was typed).

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/arrangement.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

namespace ui {

class TerminalUi final : public Ui {
public:
    // Waits up to the time for the person to type a line; true once one is there to be read.
    using InputWait = std::function<bool(Millis)>;

    TerminalUi(std::istream& in, std::ostream& out, InputWait inputWait = {});

    // Lets the user work with an open form (typically one shown without a modal loop) until
    // they leave it with 0, or the form hides or unloads.
    void interact(Form& form);
    // Lets the user work with every window still open (those shown without a modal loop), one
    // after the other, until each is closed (0 is its close box) or the input ends.
    void runWhileFormsAreOpen();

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
    // Which fields a round asks for: all of them, or only the one named (none when empty).
    struct Asking {
        bool all = true;
        std::string only;
        bool asks(const Control& field) const;
    };
    Round promptRound(Form& form, bool modal, Asking& asking);
    void workUntilClosed(Form& form);
    void render(Form& form);
    // The form's lines top to bottom: texts, progress bars and grids printed, and each field that
    // `asking` asks for asked in its place.
    void presentLines(Form& form, const Asking* asking);
    void printText(const Form& form, const Label& label);
    void promptField(const ArrangedLine& line, std::size_t index);
    Round promptAction(Form& form, bool modal, Asking& asking);
    void gridCommand(Grid& grid, const std::string& line);
    void addGridRow(Grid& grid);
    // A list's entries numbered from 1, the chosen one (-1: none) marked.
    void printEntries(const std::vector<std::string>& entries, int chosen);
    std::optional<automation::Variant> cellValue(const GridColumn& column, const std::string& text);
    // The person types into a cell of a row there: true once the cell takes it; else the person
    // is told why not.
    bool typeCell(Grid& grid, int row, int column, const std::string& text);
    // A cell of a row there takes `typed`, or when that is empty asks for its text (a drop-down
    // cell shows its entries numbered); a text it refuses is told and the cell asked again, until
    // it takes one or the person leaves it with Enter.
    void editCell(Grid& grid, int row, int column, std::string typed);
    // The first cell the grid refuses that the person can change, asked again.
    void askRefusedCell(Grid& grid);
    void waitOnTimers(Form& form);
    void printChangedLabels();
    bool readLine(std::string& line);

    std::istream& in_;
    std::ostream& out_;
    InputWait inputWait_;
    SteadyClock clock_;
    bool busy_ = false;
    bool inputEnded_ = false;
    std::map<std::string, std::string> shownCaptions_;  // label captions already printed
};

}  // namespace ui
