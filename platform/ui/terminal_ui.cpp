#include "platform/ui/terminal_ui.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/automation/error.h"
#include "platform/locale/locale.h"
#include "platform/runtime/format.h"
#include "platform/runtime/text.h"
#include "platform/ui/captions.h"
#include "platform/ui/names.h"
#include "platform/ui/typed_date.h"
#include "platform/ui/typed_text.h"

namespace ui {

using automation::Variant;

namespace {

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

bool saysYes(std::string_view word) { return isOneOf(word, {"s", "si", "s\xC3\xAD", "S\xC3\xAD", "y", "yes"}); }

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

bool isField(const Control& control) {
    switch (control.kind()) {
        case ControlKind::TextBox:
        case ControlKind::ComboBox:
        case ControlKind::CheckBox:
        case ControlKind::DatePicker: return true;
        default: return false;
    }
}

const char* iconName(Icon icon) {
    switch (icon) {
        case Icon::Information: return "Informaci\xC3\xB3n";
        case Icon::Question: return "Pregunta";
        case Icon::Critical: return "Error";
        case Icon::Exclamation: return "Advertencia";
        case Icon::None: break;
    }
    return "";
}

// What a field is called when no label names it.
const char* kindWord(ControlKind kind) {
    switch (kind) {
        case ControlKind::ComboBox: return "Lista";
        case ControlKind::CheckBox: return "Casilla";
        case ControlKind::DatePicker: return "Fecha";
        default: return "Texto";
    }
}

std::string dateText(const Variant& value) {
    if (value.isNull() || value.isEmpty()) return {};
    return runtime::format(value.toDate(), "Short Date");
}

// The regional short date as a Spanish speaker writes its pattern: dd/mm/aaaa.
std::string datePattern() {
    std::string pattern = locale::current().shortDateFormat;
    for (char& c : pattern)
        if (c == 'y') c = 'a';
    return pattern;
}

std::string labelKey(const Form& form, const Control& label) { return form.name() + "." + label.name(); }

const char* const Cancelling = "\x1b";  // Esc then Enter

// How a field is asked for: by the caption beside it (a sentence above it is a text of its own,
// and a sign before it, the "X" of a formula, names nothing), else by its accessible name, else by
// its kind; a sign that ends its line after it (a unit, "%") follows its value.
struct FieldWords {
    std::string name, after;
};

FieldWords fieldWords(const ArrangedLine& line, std::size_t index) {
    const Control& control = *line.items[index];
    FieldWords words;
    if (index == 0 && line.caption && line.placement == ArrangedLine::Placement::Beside)
        words.name = plainCaption(line.caption->caption());
    if (words.name.empty()) words.name = control.accessibleName();
    if (words.name.empty()) words.name = kindWord(control.kind());
    // A sign between two fields is the formula's operator, not a unit of either.
    const bool signAfter = index + 1 < line.items.size() && line.items[index + 1]->kind() == ControlKind::Label;
    const bool fieldAfterSign = index + 2 < line.items.size() && line.items[index + 2]->kind() != ControlKind::Label;
    if (signAfter && !fieldAfterSign)
        words.after = " " + plainCaption(static_cast<const Label&>(*line.items[index + 1]).caption());
    return words;
}

}  // namespace

TerminalUi::TerminalUi(std::istream& in, std::ostream& out, InputWait inputWait)
    : in_(in), out_(out), inputWait_(std::move(inputWait)) {}

bool TerminalUi::Asking::asks(const Control& field) const {
    return all || (!only.empty() && sameName(field.name(), only));
}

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
    out_ << "\n[" << message.title << "]";
    if (message.icon != Icon::None) out_ << " (" << iconName(message.icon) << ")";
    out_ << "\n" << message.text << "\n";
    std::string line;
    switch (message.buttons) {
        case Buttons::OK:
            out_ << "Enter: Aceptar > ";
            readLine(line);
            return Answer::OK;
        case Buttons::OKCancel:
            for (;;) {
                out_ << "Aceptar o Cancelar [a/c] > ";
                if (!readLine(line)) return Answer::Cancel;
                if (line.empty() || isOneOf(line, {"a", "aceptar", "o", "ok"})) return Answer::OK;
                if (isOneOf(line, {"c", "cancelar", "cancel"})) return Answer::Cancel;
            }
        case Buttons::YesNo:
            for (;;) {
                out_ << "S\xC3\xAD o No [s/n] > ";
                if (!readLine(line)) return Answer::No;
                if (saysYes(line)) return Answer::Yes;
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

void TerminalUi::printText(const Form& form, const Label& label) {
    shownCaptions_[labelKey(form, label)] = label.caption();
    if (label.visible() && !label.caption().empty()) out_ << "  " << label.caption() << "\n";
}

void TerminalUi::presentLines(Form& form, const Asking* asking) {
    const Arrangement arrangement = arrange(form);
    for (const auto& line : arrangement.lines) {
        if (line.caption && line.placement != ArrangedLine::Placement::Beside) printText(form, *line.caption);
        for (std::size_t index = 0; index < line.items.size(); ++index) {
            Control* item = line.items[index];
            // A handler may have hidden, unloaded or reloaded the form meanwhile.
            if (!form.isVisible() || form.find(item->name()) != item) return;
            if (!item->visible()) continue;
            if (item->kind() == ControlKind::ProgressBar) {
                const auto& bar = static_cast<const ProgressBar&>(*item);
                out_ << "  " << (line.caption && line.placement == ArrangedLine::Placement::Beside
                                     ? plainCaption(line.caption->caption())
                                     : std::string("Avance"))
                     << ": " << runtime::numberToText(bar.value()) << " de " << runtime::numberToText(bar.max()) << "\n";
            } else if (item->kind() == ControlKind::Grid) {
                const auto& grid = static_cast<const Grid&>(*item);
                out_ << "    #";
                for (const auto& column : grid.columns()) out_ << " | " << column.caption;
                out_ << "\n";
                for (int row = 0; row < grid.rowCount(); ++row) {
                    out_ << (row == grid.selectedRow() ? "  > " : "    ") << row + 1;
                    for (int column = 0; column < grid.columnCount(); ++column) out_ << " | " << grid.shownText(row, column);
                    out_ << "\n";
                }
                // Once the window points at it after a refusal.
                if (asking && !asking->all && asking->asks(*item) && !inputEnded_ && takesInput(*item))
                    askRefusedCell(static_cast<Grid&>(*item));
            } else if (asking && asking->asks(*item) && !inputEnded_ && isField(*item) && takesInput(*item)) {
                promptField(line, index);
            }
        }
    }
}

void TerminalUi::render(Form& form) {
    out_ << "\n== " << form.caption() << " ==\n";
    presentLines(form, nullptr);
}

void TerminalUi::promptField(const ArrangedLine& line, std::size_t index) {
    Control& control = *line.items[index];
    const FieldWords words = fieldWords(line, index);
    const std::string& before = words.name;
    const std::string& after = words.after;

    std::string answer;
    switch (control.kind()) {
        // A text the field cannot take is told at once and the same field is asked again, so that
        // the correction lands where it belongs; an empty answer leaves the field as it stands,
        // for the window to refuse at its button.
        case ControlKind::TextBox: {
            auto& box = static_cast<TextBox&>(control);
            for (;;) {
                out_ << "  " << before << " [" << box.text() << "]" << after << ": ";
                if (!readLine(answer) || answer.empty() || answer == Cancelling) break;
                box.type(answer);
                const std::string refusal = box.refusal(before);
                if (refusal.empty()) break;
                out_ << "  (" << refusal << ")\n";
            }
            break;
        }
        case ControlKind::ComboBox: {
            auto& combo = static_cast<ComboBox&>(control);
            for (;;) {
                printEntries(combo.texts(), combo.listIndex());
                out_ << "  " << before << " [" << combo.text() << "]" << after << " (n\xC3\xBAmero): ";
                if (!readLine(answer) || answer.empty()) break;
                if (auto number = wholeNumber(answer); number && *number >= 1 && *number <= combo.listCount()) {
                    combo.choose(*number - 1);
                    break;
                }
                // An entry by its text, read as every presenter reads it.
                combo.typeIn(answer);
                const std::string refusal = combo.refusal(before, Listing::Numbered);
                if (refusal.empty()) break;
                out_ << "  (" << refusal << ")\n";
            }
            break;
        }
        case ControlKind::CheckBox: {
            auto& check = static_cast<CheckBox&>(control);
            const std::string caption = plainCaption(check.caption());
            out_ << "  " << (caption.empty() ? before : caption) << " [s/n] (" << (check.checked() ? "s" : "n") << "): ";
            if (!readLine(answer) || answer.empty()) break;
            if (saysYes(answer) != check.checked()) check.toggle();
            break;
        }
        case ControlKind::DatePicker: {
            auto& picker = static_cast<DatePicker&>(control);
            // The same reading as the desktop's date field: a date the host cannot hold is told and
            // asked again, never kept.
            for (;;) {
                out_ << "  " << before << " [" << dateText(picker.value()) << "]" << after << " (" << datePattern() << "): ";
                if (!readLine(answer) || answer.empty()) break;
                const TypedDate typed = readTypedDate(answer, before);
                if (typed.date) {
                    picker.pick(Variant(*typed.date));
                    break;
                }
                out_ << "  (" << typed.refusal << ")\n";
            }
            break;
        }
        default: break;
    }
}

void TerminalUi::printEntries(const std::vector<std::string>& entries, int chosen) {
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        out_ << "    " << (i == chosen ? "*" : " ") << i + 1 << ") " << entries[i] << "\n";
}

namespace {

// The place of the entry a drop-down column's text gives by its number; nullopt for a text that
// is no number of an entry.
std::optional<int> entryNumbered(const GridColumn& column, const std::string& text) {
    const auto number = wholeNumber(text);
    if (!number || *number < 1 || !column.entryValue(*number - 1)) return std::nullopt;
    return *number - 1;
}

}  // namespace

std::optional<Variant> TerminalUi::cellValue(const GridColumn& column, const std::string& text) {
    if (column.valueList.empty()) return Variant(text);
    if (const auto place = entryNumbered(column, text)) return column.entryValue(*place);
    const std::vector<std::string> entries = column.texts();
    if (const int entry = entryTyped(entries, text); entry >= 0) return column.valueList[entry].first;
    out_ << "  (" << notAnEntry(column.caption, text, entries, Listing::Numbered) << ")\n";
    return std::nullopt;
}

bool TerminalUi::typeCell(Grid& grid, int row, int column, const std::string& text) {
    // By its number, the entry is the one numbered, also where another bears its name.
    if (const auto place = entryNumbered(grid.columns()[column], text)) grid.pick(row, column, *place);
    else grid.type(row, column, text);
    if (row >= grid.rowCount()) return true;
    const std::string refusal = grid.refusal(row, column, Listing::Numbered);
    if (refusal.empty()) return true;
    out_ << "  (" << refusal << ")\n";
    return false;
}

void TerminalUi::editCell(Grid& grid, int row, int column, std::string typed) {
    for (;;) {
        if (typed.empty()) {
            if (row >= grid.rowCount() || column >= grid.columnCount()) return;
            const GridColumn& target = grid.columns()[column];
            const bool list = !target.valueList.empty();
            // The entry the cell holds, unless it shows a text it refused.
            if (list)
                printEntries(target.texts(),
                             grid.refusal(row, column).empty() ? target.placeOf(grid.cell(row, column)) : -1);
            out_ << "  Fila " << row + 1 << ", " << target.caption << " [" << grid.shownText(row, column) << "]"
                 << (list ? " (n\xC3\xBAmero)" : "") << ": ";
            if (!readLine(typed) || typed.empty() || typed == Cancelling) return;
        }
        if (typeCell(grid, row, column, typed)) return;
        typed.clear();
    }
}

void TerminalUi::askRefusedCell(Grid& grid) {
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            if (grid.columns()[column].editable && !grid.refusal(row, column).empty())
                return editCell(grid, row, column, {});
}

void TerminalUi::addGridRow(Grid& grid) {
    if (!grid.allowAddNew()) {
        out_ << "  (no se pueden agregar filas)\n";
        return;
    }
    // The columns the new row takes; one asked first is needed, and some value anyway.
    std::vector<Variant> values(grid.columnCount());
    bool given = false;
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (!grid.takesOnNewRow(column)) continue;
        const GridColumn& target = grid.columns()[column];
        if (!target.valueList.empty()) printEntries(target.texts(), -1);
        out_ << "  Fila nueva, " << target.caption << (target.valueList.empty() ? "" : " (n\xC3\xBAmero)") << ": ";
        std::string text;
        std::optional<Variant> value;
        if (readLine(text) && !text.empty() && text != Cancelling) value = cellValue(target, text);
        if (!value && target.askedFirst) {
            out_ << "  (sin " << target.caption << " no se agrega la fila)\n";
            return;
        }
        if (value) values[column] = *value, given = true;
    }
    if (!given) {
        out_ << "  (no se agreg\xC3\xB3 ninguna fila)\n";
        return;
    }
    const int before = grid.rowCount();
    grid.appendRow(std::move(values));
    // The form may have refused the row; a row it kept takes its other columns now.
    if (grid.rowCount() <= before) return;
    const int row = grid.rowCount() - 1;
    for (int column = 0; column < grid.columnCount() && row < grid.rowCount(); ++column) {
        if (!grid.columns()[column].editable || grid.takesOnNewRow(column)) continue;
        editCell(grid, row, column, {});
    }
}

namespace {

// The column of "editar <fila> <columna> <valor>", given by its number or by its caption as the
// table shows it (letter case and accents aside), and the value after it.
bool columnGiven(const Grid& grid, std::istringstream& words, int& column, std::string& value) {
    std::string rest;
    std::getline(words >> std::ws, rest);
    const std::size_t space = rest.find(' ');
    if (auto number = wholeNumber(rest.substr(0, space))) {
        column = *number;
        value = space == std::string::npos ? "" : rest.substr(space + 1);
        return true;
    }
    // The longest caption the text begins with, followed by a space or nothing.
    const std::string folded = foldedForSearch(rest);
    std::size_t longest = 0;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const std::string caption = foldedForSearch(grid.columns()[i].caption);
        if (caption.empty() || caption.size() <= longest || !folded.starts_with(caption) ||
            (folded.size() > caption.size() && folded[caption.size()] != ' '))
            continue;
        column = i + 1;
        longest = caption.size();
    }
    if (longest == 0) return false;
    // The value follows the caption's words.
    const std::string& caption = grid.columns()[column - 1].caption;
    std::size_t at = 0;
    for (std::size_t words = std::count(caption.begin(), caption.end(), ' ') + 1; words > 0 && at != std::string::npos; --words)
        at = rest.find(' ', at == 0 ? 0 : at + 1);
    value = at == std::string::npos ? "" : rest.substr(at + 1);
    return true;
}

}  // namespace

void TerminalUi::gridCommand(Grid& grid, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    int row = 0, column = 0;
    words >> verb >> row;
    const bool rowExists = row >= 1 && row <= grid.rowCount();
    if (isOneOf(verb, {"agregar", "add"})) {
        addGridRow(grid);
    } else if (std::string value; isOneOf(verb, {"editar", "edit"}) && columnGiven(grid, words, column, value)) {
        if (!rowExists || column < 1 || column > grid.columnCount()) {
            out_ << "  (no hay esa fila o columna)\n";
            return;
        }
        const GridColumn& target = grid.columns()[column - 1];
        if (!target.editable) {
            out_ << "  (la columna " << target.caption << " no se puede cambiar)\n";
            return;
        }
        editCell(grid, row - 1, column - 1, value);
    } else if (isOneOf(verb, {"borrar", "delete"})) {
        if (!grid.allowDelete()) out_ << "  (no se pueden borrar filas)\n";
        else if (!rowExists) out_ << "  (no hay esa fila)\n";
        else grid.deleteRow(row - 1);
    } else if (isOneOf(verb, {"elegir", "select"})) {
        if (!rowExists) out_ << "  (no hay esa fila)\n";
        else grid.selectRow(row - 1);
    } else {
        out_ << "  (no se entendi\xC3\xB3; escriba el n\xC3\xBAmero de una acci\xC3\xB3n)\n";
    }
}

TerminalUi::Round TerminalUi::promptAction(Form& form, bool modal, Asking& asking) {
    std::vector<std::string> buttons;
    Grid* grid = nullptr;
    // The fields by the names they are asked for, so that the person can ask for one again.
    std::vector<std::pair<std::string, std::string>> fields;
    const Arrangement arrangement = arrange(form);
    for (Button* button : arrangement.buttons)
        if (takesInput(*button)) buttons.push_back(button->name());
    for (const auto& line : arrangement.lines)
        for (std::size_t index = 0; index < line.items.size(); ++index) {
            Control* item = line.items[index];
            if (!takesInput(*item)) continue;
            if (!grid && item->kind() == ControlKind::Grid) grid = static_cast<Grid*>(item);
            if (isField(*item)) fields.emplace_back(fieldWords(line, index).name, item->name());
        }
    out_ << " ";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        out_ << " " << i + 1 << ") " << plainCaption(form.button(buttons[i]).caption());
    out_ << "  0) " << (modal ? "Cerrar la ventana" : "Dejarla abierta") << "\n";
    if (grid)
        out_ << "  (" << (grid->allowAddNew() ? "agregar, " : "")
             << "editar <fila> <columna> <valor>, borrar <fila>, elegir <fila>)\n";
    if (!asking.all && !fields.empty()) {
        out_ << "  (o el nombre de un campo para cambiarlo:";
        for (std::size_t i = 0; i < fields.size(); ++i) out_ << (i ? ", " : " ") << fields[i].first;
        out_ << ")\n";
    }
    out_ << "> ";
    std::string line;
    if (!readLine(line)) return Round::Leave;
    // Unless the answer says otherwise, the next round asks no field again.
    asking = Asking{false, {}};
    if (auto number = wholeNumber(line)) {
        if (*number == 0) return Round::Leave;
        if (*number < 1 || *number > static_cast<int>(buttons.size())) {
            out_ << "  (no hay acci\xC3\xB3n " << *number << ")\n";
            return Round::Continue;
        }
        form.press(buttons[*number - 1]);
        // A refusal leaves the focus on the field to correct: that one is asked again (of a grid,
        // the cell it refuses).
        if (form.isVisible())
            if (Control* focused = form.activeControl();
                focused && (isField(*focused) || focused->kind() == ControlKind::Grid) && takesInput(*focused))
                asking.only = focused->name();
        return Round::Continue;
    }
    for (const auto& [name, control] : fields)
        if (sameName(name, line)) {
            asking.only = control;
            return Round::Continue;
        }
    if (grid) gridCommand(*grid, line);
    else out_ << "  (no se entendi\xC3\xB3; escriba el n\xC3\xBAmero de una acci\xC3\xB3n)\n";
    return Round::Continue;
}

TerminalUi::Round TerminalUi::promptRound(Form& form, bool modal, Asking& asking) {
    out_ << "\n== " << form.caption() << " ==\n";
    presentLines(form, &asking);
    if (!form.isVisible()) return Round::Continue;
    return promptAction(form, modal, asking);
}

void TerminalUi::waitOnTimers(Form& form) {
    bool told = false;
    while (form.isVisible()) {
        auto due = nextTimerDue(&form);
        if (!due) return;
        if (!inputWait_ || inputEnded_) {
            clock_.waitUntil(*due);
            doEvents();
            continue;
        }
        if (!told) {
            out_ << "  0) Cerrar la ventana sin esperar m\xC3\xA1s\n" << std::flush;
            told = true;
        }
        if (!inputWait_(std::max(Millis(0), *due - clock_.now()))) {
            doEvents();
            continue;
        }
        std::string line;
        if (!readLine(line)) continue;
        if (line == "0") form.close();
        else out_ << "  (escriba 0 y Enter para cerrar la ventana)\n";
    }
}

void TerminalUi::workUntilClosed(Form& form) {
    Asking asking;
    while (form.isVisible()) {
        if (promptRound(form, true, asking) == Round::Continue) continue;
        form.close();
        if (form.isVisible() && inputEnded_)
            throw std::logic_error("modal form " + form.name() + " refuses to close and the input has ended");
    }
}

void TerminalUi::runModal(Form& form) {
    bool interactive = false;
    for (const auto& control : form.controls()) interactive = interactive || takesInput(*control);
    if (!interactive) {
        render(form);
        waitOnTimers(form);
    }
    workUntilClosed(form);
}

void TerminalUi::shown(Form& form) {
    render(form);
    out_ << "  (la ventana sigue abierta)\n";
}

void TerminalUi::interact(Form& form) {
    Asking asking;
    while (form.isVisible() && !inputEnded_)
        if (promptRound(form, false, asking) == Round::Leave) return;
}

void TerminalUi::runWhileFormsAreOpen() {
    while (!inputEnded_) {
        std::shared_ptr<Form> open;
        for (const auto& form : openForms())
            if (form->isVisible()) {
                open = form;
                break;
            }
        if (!open) return;
        workUntilClosed(*open);
    }
}

void TerminalUi::printChangedLabels() {
    for (const auto& form : openForms()) {
        if (!form->isVisible()) continue;
        for (const auto& control : form->controls()) {
            if (control->kind() != ControlKind::Label || !control->visible()) continue;
            const auto& label = static_cast<const Label&>(*control);
            if (shownCaptions_[labelKey(*form, label)] != label.caption()) printText(*form, label);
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
