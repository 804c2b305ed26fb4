#pragma once
// The controls a form is built from. A form creates them at every load with their design-time
// values and wires their events to its own handlers (the std::function members named on...).
//
// Two ways to change a control: from code (setText, setListIndex, setValue ...), which raises
// the event the original runtime raised for that change (a text box's Change, a combo box's
// Click), and as the user (press, type, choose, pick, edit ...), which is what scripts and the
// terminal do: it refuses a hidden, disabled or locked control and gives the control the focus
// first. Rows and columns of a grid and entries of a combo box count from 0.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/ui/typed_text.h"
#include "platform/ui/ui.h"

namespace ui {

class Form;

enum class ControlKind { Label, TextBox, ComboBox, CheckBox, Button, ProgressBar, DatePicker, Grid, Timer };
const char* kindName(ControlKind);

// The name of one element of a control array: indexedName("PushButton", 2) is "PushButton(2)".
std::string indexedName(std::string_view name, int index);

class Control {
public:
    Control(Form& form, std::string name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual ControlKind kind() const = 0;
    const std::string& name() const { return name_; }
    Form& form() const { return form_; }

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // What a presenter that reads the window out instead of showing it (the terminal) calls a
    // field that no caption beside it names; empty for a field that has one.
    const std::string& accessibleName() const { return accessibleName_; }
    void setAccessibleName(std::string name) { accessibleName_ = std::move(name); }

    // Position and size in twips. A negative size raises "Invalid property value", as the
    // original does, so that layout code written for it fails at the same step.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int left) { left_ = left; }
    void setTop(int top) { top_ = top; }
    void setWidth(int width);
    void setHeight(int height);

    bool hasFocus() const;
    void setFocus();  // raises onGotFocus
    std::function<void()> onGotFocus;

protected:
    // Runs an event handler through the form, which stays alive while it runs even when the
    // handler unloads it.
    void fire(const std::function<void()>& handler);
    // For user actions: a hidden or disabled control cannot be reached.
    void requireUsable(std::string_view action) const;

private:
    Form& form_;
    std::string name_;
    bool visible_ = true;
    bool enabled_ = true;
    std::string tag_;
    std::string accessibleName_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class Label final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::Label; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

private:
    std::string caption_;
};

class TextBox final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::TextBox; }
    const std::string& text() const { return text_; }
    void setText(std::string text);  // raises onChange when the text differs
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // The selected part of the text, in bytes.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    void select(int start, int length);
    void selectAll() { select(0, static_cast<int>(text_.size())); }

    // The user replaces the whole text.
    void type(std::string text);
    std::function<void()> onChange;

    // A box that takes a number reads its text as typed_text.h reads one.
    bool takesNumber() const { return takesNumber_; }
    void setTakesNumber(bool takes) { takesNumber_ = takes; }
    // The number the text is; nullopt when it is none (an empty text too).
    std::optional<double> number() const;
    // The sentence that refuses the text, naming the field by `field`: in a box that takes a
    // number, a text that is none. Empty otherwise, and for an empty box, of which the form
    // itself says what it needs.
    std::string refusal(std::string_view field) const;

private:
    std::string text_;
    bool locked_ = false;
    bool takesNumber_ = false;
    int selStart_ = 0, selLength_ = 0;
};

struct ComboItem {
    std::string text;
    automation::Variant itemData;
};

// A drop-down list (only its entries can be chosen) or, with listOnly false, a combo box whose
// text can also be typed.
class ComboBox final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::ComboBox; }
    bool listOnly() const { return listOnly_; }
    void setListOnly(bool listOnly) { listOnly_ = listOnly; }

    int addItem(std::string text, automation::Variant itemData = {});  // the new entry's index
    void removeItem(int index);
    void clear();
    int listCount() const { return static_cast<int>(items_.size()); }
    const std::vector<ComboItem>& items() const { return items_; }
    const std::string& list(int index) const;
    const automation::Variant& itemData(int index) const;
    void setItemData(int index, automation::Variant data);

    // -1 when no entry is selected.
    int listIndex() const { return listIndex_; }
    void setListIndex(int index);  // raises onClick
    // The selected entry's text; for a typed combo box, the typed text.
    std::string text() const;
    void setText(std::string text);  // typed combo box: raises onChange; a list selects the entry
    // The selected entry's item data; Empty when none is selected.
    automation::Variant selectedData() const;

    // The user picks an entry by its index or by its exact text.
    void choose(int index);
    void choose(std::string_view itemText);
    // The user types a text: into a list, it chooses the entry it names (typed_text.h); one that
    // names no entry, or several, leaves the list without entry and is kept as typed, for the
    // form to refuse at the button that saves. A combo box whose text can be typed takes it.
    void typeIn(std::string text);
    // What was typed that names no single entry of the list; empty once an entry is chosen.
    const std::string& untaken() const { return untaken_; }
    // The sentence that refuses the untaken text, naming the field by `field`, for a presenter
    // that shows the list as `listing` says; empty when none.
    std::string refusal(std::string_view field, Listing listing = Listing::Plain) const;
    // The entries' texts, in the list's order.
    std::vector<std::string> texts() const;
    std::function<void()> onClick;
    std::function<void()> onChange;

private:
    void checkIndex(int index) const;
    std::vector<ComboItem> items_;
    int listIndex_ = -1;
    bool listOnly_ = true;
    std::string typed_;
    std::string untaken_;
};

class CheckBox final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::CheckBox; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    bool checked() const { return checked_; }
    void setChecked(bool checked);  // raises onClick when the state changes
    // The original's Value: 1 checked, 0 not (16-bit).
    automation::Variant value() const;
    void setValue(const automation::Variant& value);

    void toggle();  // the user clicks it
    std::function<void()> onClick;

private:
    std::string caption_;
    bool checked_ = false;
};

class Button final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::Button; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    // Enter presses the default button, Escape the cancel button.
    bool isDefault() const { return default_; }
    void setDefault(bool value) { default_ = value; }
    bool isCancel() const { return cancel_; }
    void setCancel(bool value) { cancel_ = value; }

    void click();  // from code: raises onClick whatever the button's state
    void press();  // the user
    std::function<void()> onClick;

private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
};

class ProgressBar final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::ProgressBar; }
    double min() const { return min_; }
    double max() const { return max_; }
    double value() const { return value_; }
    void setMin(double min) { min_ = min; }
    void setMax(double max) { max_ = max; }
    void setValue(double value) { value_ = value; }

private:
    double min_ = 0, max_ = 100, value_ = 0;
};

// Holds a date (runtime::Date), or Null when the picker allows no date.
class DatePicker final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::DatePicker; }
    const automation::Variant& value() const { return value_; }
    void setValue(automation::Variant value);  // a date or Null; raises onChange when it differs

    void pick(automation::Variant value);  // the user
    std::function<void()> onChange;

private:
    automation::Variant value_ = automation::Variant(runtime::Date{});
};

struct GridColumn {
    std::string key;
    std::string caption;
    bool editable = false;
    // A drop-down column: each cell holds a value and shows its text.
    std::vector<std::pair<automation::Variant, std::string>> valueList;
    // What a row is about (its product, say): the user gives it first on a row being added, and
    // a row is not added without it. Read-only on the rows already there unless editable.
    bool askedFirst = false;
    // A quantity: its cells hold a number of 0 or more, and what is typed into them must be one.
    bool quantity = false;

    // The texts of the value list, in its order.
    std::vector<std::string> texts() const;
    // The place in the value list (from 0) of the entry that holds the value; -1 for none. Values
    // tell entries apart where their texts do not.
    int placeOf(const automation::Variant& value) const;
    // The value of the entry at that place; nullopt for a place the list does not have.
    std::optional<automation::Variant> entryValue(int place) const;
};

// Rows by columns of values. Filling it from code raises nothing; the user's edits, added and
// deleted rows raise their events after the grid has changed.
class Grid final : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::Grid; }

    int addColumn(GridColumn column);
    GridColumn& column(int index);
    const std::vector<GridColumn>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int columnIndex(std::string_view key) const;  // -1 when no column has the key

    bool allowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool allow) { allowAddNew_ = allow; }
    bool allowDelete() const { return allowDelete_; }
    void setAllowDelete(bool allow) { allowDelete_ = allow; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    void setRowCount(int count);  // new rows hold Empty values
    int addRow(std::vector<automation::Variant> values = {});
    void removeRow(int row);
    void clearRows();
    const automation::Variant& cell(int row, int column) const;
    const automation::Variant& cell(int row, std::string_view key) const;
    void setCell(int row, int column, automation::Variant value);
    // What the cell shows: the value as text, or in a drop-down column the text of the entry
    // that holds the value (nothing for a value no entry holds, such as 0 for "none chosen").
    std::string cellText(int row, int column) const;

    int selectedRow() const { return selectedRow_; }  // -1 when none
    void setSelectedRow(int row);                      // raises onRowSelected

    // The user.
    void edit(int row, int column, automation::Variant value);  // refuses a read-only column
    // The user picks the entry at a place of a drop-down cell's list (from 0): that entry, also
    // where another bears the same text. Refuses a place the list does not have.
    void pick(int row, int column, int place);
    // The user types a text into a cell and leaves it: a drop-down cell takes the entry the text
    // names, a quantity cell the number, as typed_text.h reads them; any other cell the text. A
    // text the cell cannot take leaves its value (and raises nothing) but stays shown, for
    // refusal() to refuse.
    void type(int row, int column, std::string_view text);
    // What the cell shows: its text, but for a text a drop-down cell did not take what its list
    // says of that text, which stands out from an entry.
    std::string shownText(int row, int column) const;
    // Why the cell does not hold what it must, naming its line and column: a text typed that it
    // did not take, or in a quantity cell a value that is no number of 0 or more (an empty one
    // too). Empty when it does. `listing` is how the presenter shows the cell's list.
    std::string refusal(int row, int column, Listing listing = Listing::Plain) const;
    // The first cell's refusal, line by line; empty when there is none.
    std::string refusal() const;
    // Refuses a row without a value in a column asked first.
    int appendRow(std::vector<automation::Variant> values);
    // The columns a row being added takes: those asked first, or when none is, the editable ones.
    bool takesOnNewRow(int column) const;
    void deleteRow(int row);
    void selectRow(int row);

    std::function<void(int row, int column)> onCellChanged;
    std::function<void(int row)> onRowAdded;
    std::function<void(int row)> onRowDeleted;  // row: where the deleted row was
    std::function<void(int row)> onRowSelected;

private:
    void checkCell(int row, int column) const;
    void checkEditable(int row, int column) const;
    std::vector<GridColumn> columns_;
    std::vector<std::vector<automation::Variant>> rows_;
    // Per row and column, a text typed that the cell did not take.
    std::vector<std::vector<std::optional<std::string>>> untaken_;
    int selectedRow_ = -1;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
};

// Ticks every interval (milliseconds) while enabled and its form is loaded, when the thread
// yields to the message loop. An interval of 0 never ticks. Enabling it, or changing the interval,
// starts the count again.
class Timer final : public Control {
public:
    explicit Timer(Form& form, std::string name);
    ControlKind kind() const override { return ControlKind::Timer; }
    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    void setEnabled(bool enabled) override;

    bool active() const { return enabled() && interval_ > 0; }
    Millis dueAt() const { return armedAt_ + Millis(interval_); }
    // Raises onTick now and starts the next interval; does nothing while a tick is running.
    void tick();
    std::function<void()> onTick;

private:
    void arm();
    int interval_ = 0;
    Millis armedAt_{0};
    bool ticking_ = false;
};

}  // namespace ui
