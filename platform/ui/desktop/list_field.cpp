#include "platform/ui/desktop/list_field.h"

#include <QKeyEvent>
#include <QPalette>
#include <string>
#include <vector>

#include "platform/ui/typed_text.h"

namespace ui::desktop {

namespace {

bool isModifier(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Mode_switch:
        case Qt::Key_Multi_key:
            return true;
        default:
            // Dead keys begin an accented letter that arrives with the next key.
            return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
    }
}

// A key that writes a letter: Ctrl or Alt alone with it make a command; both at once are how
// some keyboards write AltGr's letters.
bool writesLetter(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    const auto modifiers = event.modifiers();
    const bool control = modifiers & Qt::ControlModifier, alt = modifiers & Qt::AltModifier;
    return !(modifiers & Qt::MetaModifier) && control == alt;
}

bool leavesWithText(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

}  // namespace

ListField::ListField(QWidget* parent) : QComboBox(parent) {
    // What the field says of a text it cannot take stands out from an entry.
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, QColor(0xb0, 0x00, 0x20));
    setPalette(colors);
}

void ListField::keyPressEvent(QKeyEvent* event) {
    if (isEditable()) return QComboBox::keyPressEvent(event);
    if (isModifier(event->key())) return;
    if (writesLetter(*event)) {
        const QString text = event->text();
        // Before anything is typed the space opens the list, as it does on the desktop.
        if (typed_.isEmpty() && text == QLatin1String(" ")) return QComboBox::keyPressEvent(event);
        typed_ += text;
        return search();
    }
    if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        return search();
    }
    // Enter and Tab leave the field with its text: a grid's cell reads the text once the key
    // has gone through, so they must not forget it.
    if (leavesWithText(event->key())) return QComboBox::keyPressEvent(event);
    // The arrows, the mouse's list and the like pick an entry as it stands.
    typed_.clear();
    QComboBox::keyPressEvent(event);
}

void ListField::search() {
    std::vector<std::string> entries;
    for (int i = 0; i < count(); ++i) entries.push_back(itemText(i).toStdString());
    const std::string typed = typed_.toStdString();
    const int entry = ui::entryTyped(entries, typed);
    if (entry >= 0 || typed_.trimmed().isEmpty()) {
        setCurrentIndex(entry);
        showNotInList({});
    } else {
        showNotInList(QString::fromStdString(ui::notAnEntryShort(typed, entries)));
    }
    if (onTyped) onTyped(typed_);
}

void ListField::showNotInList(const QString& saying) {
    if (placeholderText() == saying) return;
    setPlaceholderText(saying);
    setToolTip(saying);
    if (!saying.isEmpty()) setCurrentIndex(-1);
    // Read whole: the field is as wide as the entries or the saying, whichever is wider, with
    // room for its arrow.
    constexpr int ArrowRoom = 40;  // pixels
    setMinimumWidth(saying.isEmpty() ? 0 : fontMetrics().horizontalAdvance(saying) + ArrowRoom);
}

void ListField::focusInEvent(QFocusEvent* event) {
    // Each visit types its own text.
    typed_.clear();
    QComboBox::focusInEvent(event);
}

}  // namespace ui::desktop
