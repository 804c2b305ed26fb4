#include "platform/ui/terminal_ui.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/automation/error.h"
#include "platform/runtime/text.h"
#include "platform/ui/names.h"

namespace ui {

using automation::Variant;

namespace {

// "&Aceptar" shows as "Aceptar": the ampersand marks the access key; "&&" is one ampersand.
// Blanks that pad a caption beside an icon go too.
std::string shownCaption(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> choices) {
    for (auto choice : choices)
        if (sameName(word, choice)) return true;
    return false;
}

bool takesInput(const Control& control) {
    if (!control.visible() || !control.enabled()) return false;
    switch (control.kind()) {
        case ControlKind::TextBox: return !static_cast<const TextBox&>(control).locked();
        case ControlKind::ComboBox:
        case ControlKind::CheckBox:
        case ControlKind::DatePicker:
        case ControlKind::Grid:
        case ControlKind::Button: return true;
        default: return false;
    }
}

std::vector<std::string> controlNames(const Form& form) {
    std::vector<std::string> names;
    for (const auto& control : form.controls()) names.push_back(control->name());
    return names;
}

const char* const Cancelling = "\x1b";  // Esc then Enter

}  // namespace

TerminalUi::TerminalUi(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

bool TerminalUi::readLine(std::string& line) {
    out_ << std::flush;
    if (inputEnded_ || !std::getline(in_, line)) {
        inputEnded_ = true;
        line.clear();
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

Answer TerminalUi::showMessage(const Message& message) {
    out_ << "\n[" << message.title << "] (" << iconWord(message.icon) << ")\n" << message.text << "\n";
    std::string line;
    switch (message.buttons) {
        case Buttons::OK:
            out_ << "Enter: OK > ";
            readLine(line);
            return Answer::OK;
        case Buttons::OKCancel:
            for (;;) {
                out_ << "OK or Cancel [o/c] > ";
                if (!readLine(line)) return Answer::Cancel;
                if (line.empty() || isOneOf(line, {"o", "ok", "a", "aceptar"})) return Answer::OK;
                if (isOneOf(line, {"c", "cancel", "cancelar"})) return Answer::Cancel;
            }
        case Buttons::YesNo:
            for (;;) {
                out_ << "Yes or No [y/n] > ";
                if (!readLine(line)) return Answer::No;
                if (isOneOf(line, {"y", "yes", "s", "si", "s\xC3\xAD"})) return Answer::Yes;
                if (isOneOf(line, {"n", "no"})) return Answer::No;
            }
    }
    return unattendedAnswer(message.buttons);
}

std::optional<std::string> TerminalUi::askInput(const InputRequest& request) {
    out_ << "\n[" << request.title << "]\n" << request.prompt << "\n[" << request.defaultText << "] > ";
    std::string line;
    if (!readLine(line) || line == Cancelling) return std::nullopt;
    if (line.empty()) return request.defaultText;
    return line;
}

void TerminalUi::render(Form& form) {
    out_ << "\n== " << form.caption() << " (" << form.name() << ") ==\n";
    for (const auto& control : form.controls()) {
        if (!control->visible()) continue;
        switch (control->kind()) {
            case ControlKind::Label: {
                const auto& caption = static_cast<const Label&>(*control).caption();
                shownCaptions_[form.name() + "." + control->name()] = caption;
                out_ << "  " << control->name() << ": " << caption << "\n";
                break;
            }
            case ControlKind::ProgressBar: {
                const auto& bar = static_cast<const ProgressBar&>(*control);
                out_ << "  " << control->name() << ": " << runtime::numberToText(bar.value()) << " / "
                     << runtime::numberToText(bar.max()) << "\n";
                break;
            }
            case ControlKind::Grid: {
                const auto& grid = static_cast<const Grid&>(*control);
                out_ << "  " << control->name() << ":\n    #";
                for (const auto& column : grid.columns()) out_ << " | " << column.caption;
                out_ << "\n";
                for (int row = 0; row < grid.rowCount(); ++row) {
                    out_ << (row == grid.selectedRow() ? "  > " : "    ") << row + 1;
                    for (int column = 0; column < grid.columnCount(); ++column) out_ << " | " << grid.cellText(row, column);
                    out_ << "\n";
                }
                break;
            }
            default: break;
        }
    }
}

void TerminalUi::promptInputs(Form& form) {
    std::string line;
    for (const auto& name : controlNames(form)) {
        if (!form.isVisible() || inputEnded_) return;
        Control* control = form.find(name);
        if (!control || !takesInput(*control)) continue;
        switch (control->kind()) {
            case ControlKind::TextBox: {
                auto& box = static_cast<TextBox&>(*control);
                out_ << "  " << name << " [" << box.text() << "]: ";
                if (readLine(line) && !line.empty() && line != Cancelling) box.type(line);
                break;
            }
            case ControlKind::ComboBox: {
                auto& combo = static_cast<ComboBox&>(*control);
                for (int i = 0; i < combo.listCount(); ++i)
                    out_ << "    " << (i == combo.listIndex() ? "*" : " ") << i + 1 << ") " << combo.list(i) << "\n";
                out_ << "  " << name << " [" << combo.text() << "]: ";
                if (!readLine(line) || line.empty()) break;
                if (auto number = wholeNumber(line); number && *number >= 1 && *number <= combo.listCount())
                    combo.choose(*number - 1);
                else if (!combo.listOnly())
                    combo.setText(line);
                else
                    out_ << "  (no entry " << line << "; kept)\n";
                break;
            }
            case ControlKind::CheckBox: {
                auto& check = static_cast<CheckBox&>(*control);
                out_ << "  " << (check.caption().empty() ? name : shownCaption(check.caption())) << " [y/n] ("
                     << (check.checked() ? "y" : "n") << "): ";
                if (!readLine(line) || line.empty()) break;
                bool wanted = isOneOf(line, {"y", "yes", "s", "si", "s\xC3\xAD"});
                if (wanted != check.checked()) check.toggle();
                break;
            }
            case ControlKind::DatePicker: {
                auto& picker = static_cast<DatePicker&>(*control);
                out_ << "  " << name << " [" << picker.value().textOr() << "] (yyyy-mm-dd): ";
                if (!readLine(line) || line.empty()) break;
                if (auto date = runtime::parseDate(line)) picker.pick(Variant(*date));
                else out_ << "  (not a date; kept)\n";
                break;
            }
            default: break;
        }
    }
}

TerminalUi::Round TerminalUi::promptAction(Form& form, bool modal) {
    std::vector<std::string> buttons;
    Grid* grid = nullptr;
    for (const auto& control : form.controls()) {
        if (!takesInput(*control)) continue;
        if (control->kind() == ControlKind::Button) buttons.push_back(control->name());
        if (control->kind() == ControlKind::Grid && !grid) grid = static_cast<Grid*>(control.get());
    }
    out_ << " ";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        out_ << " " << i + 1 << ") " << shownCaption(form.button(buttons[i]).caption());
    out_ << "  0) " << (modal ? "close the window" : "leave it open") << "\n";
    if (grid) out_ << "  (edit <row> <column> <value>, delete <row>, select <row>)\n";
    out_ << "> ";
    std::string line;
    if (!readLine(line)) return Round::Leave;
    if (auto number = wholeNumber(line)) {
        if (*number == 0) return Round::Leave;
        if (*number >= 1 && *number <= static_cast<int>(buttons.size())) form.press(buttons[*number - 1]);
        return Round::Continue;
    }
    std::istringstream words(line);
    std::string verb;
    int row = 0, column = 0;
    words >> verb >> row;
    try {
        if (grid && sameName(verb, "edit") && words >> column) {
            std::string value;
            std::getline(words >> std::ws, value);
            Variant cell(value);
            const auto& list = grid->columns().at(column - 1).valueList;
            for (const auto& [listed, shown] : list)
                if (shown == value) cell = listed;
            grid->edit(row - 1, column - 1, cell);
        } else if (grid && sameName(verb, "delete")) {
            grid->deleteRow(row - 1);
        } else if (grid && sameName(verb, "select")) {
            grid->selectRow(row - 1);
        } else {
            out_ << "  (not understood)\n";
        }
    } catch (const std::logic_error& refused) {
        out_ << "  (" << refused.what() << ")\n";
    } catch (const automation::AutomationError&) {
        out_ << "  (no such row or column)\n";
    }
    return Round::Continue;
}

TerminalUi::Round TerminalUi::promptRound(Form& form, bool modal) {
    render(form);
    promptInputs(form);
    if (!form.isVisible()) return Round::Continue;
    return promptAction(form, modal);
}

void TerminalUi::waitOnTimers(Form& form) {
    while (form.isVisible()) {
        auto due = nextTimerDue(&form);
        if (!due) return;
        clock_.waitUntil(*due);
        doEvents();
    }
}

void TerminalUi::runModal(Form& form) {
    bool interactive = false;
    for (const auto& control : form.controls()) interactive = interactive || takesInput(*control);
    if (!interactive) {
        render(form);
        waitOnTimers(form);
    }
    while (form.isVisible()) {
        if (promptRound(form, true) == Round::Continue) continue;
        form.close();
        if (form.isVisible() && inputEnded_)
            throw std::logic_error("modal form " + form.name() + " refuses to close and the input has ended");
    }
}

void TerminalUi::shown(Form& form) {
    render(form);
    out_ << "  (the window stays open)\n";
}

void TerminalUi::interact(Form& form) {
    while (form.isVisible() && !inputEnded_)
        if (promptRound(form, false) == Round::Leave) return;
}

void TerminalUi::printChangedLabels() {
    for (const auto& form : openForms()) {
        if (!form->isVisible()) continue;
        for (const auto& control : form->controls()) {
            if (control->kind() != ControlKind::Label || !control->visible()) continue;
            const auto& caption = static_cast<const Label&>(*control).caption();
            auto& shown = shownCaptions_[form->name() + "." + control->name()];
            if (shown == caption) continue;
            shown = caption;
            out_ << "  " << control->name() << ": " << caption << "\n";
        }
    }
    out_ << std::flush;
}

void TerminalUi::doEvents() {
    fireDueTimers(clock_.now());
    printChangedLabels();
}

void TerminalUi::setBusyPointer(bool busy) { busy_ = busy; }

}  // namespace ui
