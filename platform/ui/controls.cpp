#include "platform/ui/controls.h"

#include <algorithm>
#include <stdexcept>

#include "platform/automation/error.h"
#include "platform/ui/form.h"
#include "platform/ui/typed_text.h"

namespace ui {

using automation::Variant;

namespace {

// The original runtime's numbers for a control given a value or index it cannot take.
constexpr int InvalidPropertyValue = 380;
constexpr int InvalidArrayIndex = 381;
constexpr int TextReadOnly = 383;

[[noreturn]] void invalidValue() { automation::raise(InvalidPropertyValue, "Invalid property value"); }

}  // namespace

const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return "label";
        case ControlKind::TextBox: return "text box";
        case ControlKind::ComboBox: return "combo box";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::Button: return "button";
        case ControlKind::ProgressBar: return "progress bar";
        case ControlKind::DatePicker: return "date picker";
        case ControlKind::Grid: return "grid";
        case ControlKind::Timer: return "timer";
    }
    return "control";
}

std::string indexedName(std::string_view name, int index) {
    return std::string(name) + "(" + std::to_string(index) + ")";
}

// ---- Control

Control::Control(Form& form, std::string name) : form_(form), name_(std::move(name)) {}
Control::~Control() = default;

void Control::setWidth(int width) {
    if (width < 0) invalidValue();
    width_ = width;
}

void Control::setHeight(int height) {
    if (height < 0) invalidValue();
    height_ = height;
}

bool Control::hasFocus() const { return form_.active_ == this; }

void Control::setFocus() {
    form_.active_ = this;
    fire(onGotFocus);
}

void Control::fire(const std::function<void()>& handler) {
    if (handler) form_.dispatch(handler);
}

void Control::requireUsable(std::string_view action) const {
    std::string why;
    if (!form_.isLoaded()) why = "its form is not loaded";
    else if (!visible_) why = "it is hidden";
    else if (!enabled_) why = "it is disabled";
    if (!why.empty())
        throw std::logic_error("cannot " + std::string(action) + " " + name_ + " of " + form_.name() + ": " + why);
}

// ---- TextBox

void TextBox::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    selStart_ = std::min(selStart_, static_cast<int>(text_.size()));
    selLength_ = 0;
    fire(onChange);
}

void TextBox::select(int start, int length) {
    int size = static_cast<int>(text_.size());
    if (start < 0 || length < 0) invalidValue();
    selStart_ = std::min(start, size);
    selLength_ = std::min(length, size - selStart_);
}

void TextBox::type(std::string text) {
    requireUsable("type into");
    if (locked_) throw std::logic_error("cannot type into " + name() + " of " + form().name() + ": it is locked");
    setFocus();
    setText(std::move(text));
}

std::optional<double> TextBox::number() const { return typedNumber(text_); }

std::string TextBox::refusal(std::string_view field) const {
    return takesNumber_ ? notANumber(field, text_) : std::string();
}

// ---- ComboBox

void ComboBox::checkIndex(int index) const {
    if (index < 0 || index >= listCount()) automation::raise(InvalidArrayIndex, "Invalid property array index");
}

int ComboBox::addItem(std::string text, Variant itemData) {
    items_.push_back(ComboItem{std::move(text), std::move(itemData)});
    return listCount() - 1;
}

void ComboBox::removeItem(int index) {
    checkIndex(index);
    items_.erase(items_.begin() + index);
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
}

void ComboBox::clear() {
    items_.clear();
    listIndex_ = -1;
    typed_.clear();
    untaken_.clear();
}

const std::string& ComboBox::list(int index) const {
    checkIndex(index);
    return items_[index].text;
}

const Variant& ComboBox::itemData(int index) const {
    checkIndex(index);
    return items_[index].itemData;
}

void ComboBox::setItemData(int index, Variant data) {
    checkIndex(index);
    items_[index].itemData = std::move(data);
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= listCount()) invalidValue();
    untaken_.clear();
    if (index == listIndex_) return;
    listIndex_ = index;
    if (index >= 0) typed_ = items_[index].text;
    fire(onClick);
}

std::string ComboBox::text() const {
    if (listOnly_) return listIndex_ >= 0 ? items_[listIndex_].text : std::string();
    return typed_;
}

void ComboBox::setText(std::string text) {
    if (listOnly_) {
        for (int i = 0; i < listCount(); ++i)
            if (items_[i].text == text) return setListIndex(i);
        automation::raise(TextReadOnly, "'Text' property is read-only");
    }
    if (text == typed_) return;
    typed_ = std::move(text);
    fire(onChange);
}

Variant ComboBox::selectedData() const { return listIndex_ >= 0 ? items_[listIndex_].itemData : Variant(); }

void ComboBox::choose(int index) {
    requireUsable("choose in");
    if (index < 0 || index >= listCount())
        throw std::logic_error(name() + " of " + form().name() + " has no entry " + std::to_string(index));
    setFocus();
    setListIndex(index);
}

void ComboBox::choose(std::string_view itemText) {
    for (int i = 0; i < listCount(); ++i)
        if (items_[i].text == itemText) return choose(i);
    std::string known;
    for (const auto& item : items_) known += (known.empty() ? "" : ", ") + ("\"" + item.text + "\"");
    throw std::logic_error(name() + " of " + form().name() + " has no entry \"" + std::string(itemText) +
                           "\" (entries: " + known + ")");
}

std::vector<std::string> ComboBox::texts() const {
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const auto& item : items_) texts.push_back(item.text);
    return texts;
}

void ComboBox::typeIn(std::string text) {
    requireUsable("type into");
    setFocus();
    if (!listOnly_) return setText(std::move(text));
    const int entry = entryTyped(texts(), text);
    setListIndex(entry);
    // Nothing typed is nothing to refuse: the list is merely left without entry.
    if (entry < 0 && text.find_first_not_of(' ') != std::string::npos) untaken_ = std::move(text);
}

std::string ComboBox::refusal(std::string_view field, Listing listing) const {
    return untaken_.empty() ? std::string() : notAnEntry(field, untaken_, texts(), listing);
}

// ---- CheckBox

void CheckBox::setChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    fire(onClick);
}

Variant CheckBox::value() const { return Variant(static_cast<std::int16_t>(checked_ ? 1 : 0)); }

void CheckBox::setValue(const Variant& value) {
    double number = value.toDouble();
    if (number != 0 && number != 1) invalidValue();
    setChecked(number == 1);
}

void CheckBox::toggle() {
    requireUsable("click");
    setFocus();
    setChecked(!checked_);
}

// ---- Button

void Button::click() { fire(onClick); }

void Button::press() {
    requireUsable("press");
    setFocus();
    click();
}

// ---- DatePicker

void DatePicker::setValue(Variant value) {
    if (!value.isNull()) value = Variant(value.toDate());
    if (value == value_) return;
    value_ = std::move(value);
    fire(onChange);
}

void DatePicker::pick(Variant value) {
    requireUsable("pick a date in");
    setFocus();
    setValue(std::move(value));
}

// ---- Grid

std::vector<std::string> GridColumn::texts() const {
    std::vector<std::string> texts;
    texts.reserve(valueList.size());
    for (const auto& entry : valueList) texts.push_back(entry.second);
    return texts;
}

int GridColumn::placeOf(const Variant& value) const {
    if (value.isEmptyOrNull()) return -1;
    const std::string text = value.textOr();
    for (std::size_t place = 0; place < valueList.size(); ++place)
        if (valueList[place].first.textOr() == text) return static_cast<int>(place);
    return -1;
}

std::optional<Variant> GridColumn::entryValue(int place) const {
    if (place < 0 || place >= static_cast<int>(valueList.size())) return std::nullopt;
    return valueList[place].first;
}

int Grid::addColumn(GridColumn column) {
    columns_.push_back(std::move(column));
    for (auto& row : rows_) row.resize(columns_.size());
    for (auto& row : untaken_) row.resize(columns_.size());
    return columnCount() - 1;
}

GridColumn& Grid::column(int index) {
    if (index < 0 || index >= columnCount()) automation::raise(automation::errors::SubscriptOutOfRange, "Subscript out of range");
    return columns_[index];
}

int Grid::columnIndex(std::string_view key) const {
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[i].key == key) return i;
    return -1;
}

void Grid::checkCell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        automation::raise(automation::errors::SubscriptOutOfRange, "Subscript out of range");
}

void Grid::setRowCount(int count) {
    if (count < 0) invalidValue();
    rows_.resize(count, std::vector<Variant>(columns_.size()));
    untaken_.resize(count, std::vector<std::optional<std::string>>(columns_.size()));
    if (selectedRow_ >= count) selectedRow_ = -1;
}

int Grid::addRow(std::vector<Variant> values) {
    if (values.size() > columns_.size()) invalidValue();
    values.resize(columns_.size());
    rows_.push_back(std::move(values));
    untaken_.emplace_back(columns_.size());
    return rowCount() - 1;
}

void Grid::removeRow(int row) {
    checkCell(row, 0);
    rows_.erase(rows_.begin() + row);
    untaken_.erase(untaken_.begin() + row);
    if (selectedRow_ == row) selectedRow_ = -1;
    else if (selectedRow_ > row) --selectedRow_;
}

void Grid::clearRows() {
    rows_.clear();
    untaken_.clear();
    selectedRow_ = -1;
}

const Variant& Grid::cell(int row, int column) const {
    checkCell(row, column);
    return rows_[row][column];
}

const Variant& Grid::cell(int row, std::string_view key) const { return cell(row, columnIndex(key)); }

void Grid::setCell(int row, int column, Variant value) {
    checkCell(row, column);
    rows_[row][column] = std::move(value);
    untaken_[row][column].reset();
}

std::string Grid::cellText(int row, int column) const {
    const Variant& value = cell(row, column);
    if (const auto& typed = untaken_[row][column]) return *typed;
    const GridColumn& col = columns_[column];
    if (col.valueList.empty()) return value.textOr();
    const int place = col.placeOf(value);
    return place < 0 ? std::string() : col.valueList[place].second;
}

std::string Grid::shownText(int row, int column) const {
    std::string text = cellText(row, column);
    const GridColumn& col = columns_[column];
    if (col.valueList.empty() || !untaken_[row][column]) return text;
    return notAnEntryShort(text, col.texts());
}

void Grid::setSelectedRow(int row) {
    if (row < -1 || row >= rowCount()) invalidValue();
    if (row == selectedRow_) return;
    selectedRow_ = row;
    if (auto handler = onRowSelected) fire([handler, row] { handler(row); });
}

void Grid::checkEditable(int row, int column) const {
    requireUsable("edit");
    checkCell(row, column);
    const GridColumn& col = columns_[column];
    if (!col.editable)
        throw std::logic_error("column " + col.key + " of " + name() + " in " + form().name() + " is read-only");
}

void Grid::type(int row, int column, std::string_view text) {
    checkEditable(row, column);
    const GridColumn& col = columns_[column];
    if (!col.valueList.empty()) {
        // Nothing typed leaves the entry the cell holds.
        if (text.find_first_not_of(' ') == std::string_view::npos) return;
        if (const int entry = entryTyped(col.texts(), text); entry >= 0) return edit(row, column, col.valueList[entry].first);
    } else if (col.quantity) {
        if (const auto number = typedNumber(text); number && *number >= 0) return edit(row, column, Variant(*number));
    } else {
        return edit(row, column, Variant(std::string(text)));
    }
    setFocus();
    untaken_[row][column] = std::string(text);
}

std::string Grid::refusal(int row, int column, Listing listing) const {
    checkCell(row, column);
    const GridColumn& col = columns_[column];
    const std::string where = "Fila " + std::to_string(row + 1);
    const auto& typed = untaken_[row][column];
    if (!col.valueList.empty()) {
        if (!typed) return {};
        return where + ": " + notAnEntry(col.caption, *typed, col.texts(), listing);
    }
    if (!col.quantity) return {};
    const std::string at = where + ", columna " + col.caption + ": ";
    const Variant& value = rows_[row][column];
    const std::string text = typed ? *typed : value.textOr();
    if (text.find_first_not_of(" \t") == std::string::npos) return at + "está vacía; " + numberAdvice(text);
    const auto number = typed ? typedNumber(*typed) : value.isNumeric() ? std::optional(value.toDouble()) : typedNumber(text);
    if (!number) return at + "\"" + text + "\" no es un número; " + numberAdvice(text);
    if (*number < 0) return at + text + " es menor que 0; escriba una cantidad de 0 o más.";
    return {};
}

std::string Grid::refusal() const {
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (std::string refused = refusal(row, column); !refused.empty()) return refused;
    return {};
}

void Grid::edit(int row, int column, Variant value) {
    checkEditable(row, column);
    const GridColumn& col = columns_[column];
    if (!col.valueList.empty()) {
        if (col.placeOf(value) < 0)
            throw std::logic_error("\"" + value.textOr() + "\" is not in the list of column " + col.key + " of " + name());
    }
    setFocus();
    rows_[row][column] = std::move(value);
    untaken_[row][column].reset();
    if (auto handler = onCellChanged) fire([handler, row, column] { handler(row, column); });
}

void Grid::pick(int row, int column, int place) {
    checkEditable(row, column);
    const GridColumn& col = columns_[column];
    const auto value = col.entryValue(place);
    if (!value)
        throw std::logic_error("column " + col.key + " of " + name() + " has no entry " + std::to_string(place) +
                               " in its list");
    edit(row, column, *value);
}

bool Grid::takesOnNewRow(int column) const {
    const bool anyAskedFirst =
        std::any_of(columns_.begin(), columns_.end(), [](const GridColumn& c) { return c.askedFirst; });
    const GridColumn& col = columns_.at(column);
    return anyAskedFirst ? col.askedFirst : col.editable;
}

int Grid::appendRow(std::vector<Variant> values) {
    requireUsable("add a row to");
    if (!allowAddNew_) throw std::logic_error(name() + " of " + form().name() + " does not allow adding rows");
    for (int column = 0; column < columnCount(); ++column) {
        const bool given = column < static_cast<int>(values.size()) && !values[column].isEmptyOrNull() &&
                           !values[column].textOr().empty();
        if (columns_[column].askedFirst && !given)
            throw std::logic_error("a new row of " + name() + " in " + form().name() + " takes its " +
                                   columns_[column].key + " first");
    }
    setFocus();
    int row = addRow(std::move(values));
    if (auto handler = onRowAdded) fire([handler, row] { handler(row); });
    return row;
}

void Grid::deleteRow(int row) {
    requireUsable("delete a row of");
    if (!allowDelete_) throw std::logic_error(name() + " of " + form().name() + " does not allow deleting rows");
    setFocus();
    removeRow(row);
    if (auto handler = onRowDeleted) fire([handler, row] { handler(row); });
}

void Grid::selectRow(int row) {
    requireUsable("select a row of");
    setFocus();
    setSelectedRow(row);
}

// ---- Timer

Timer::Timer(Form& form, std::string name) : Control(form, std::move(name)) { arm(); }

void Timer::arm() { armedAt_ = current()->clock().now(); }

void Timer::setInterval(int milliseconds) {
    if (milliseconds < 0) invalidValue();
    interval_ = milliseconds;
    arm();
}

void Timer::setEnabled(bool enabled) {
    if (enabled && !this->enabled()) arm();
    Control::setEnabled(enabled);
}

void Timer::tick() {
    if (ticking_) return;
    arm();
    ticking_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ticking_};
    fire(onTick);
}

}  // namespace ui
