#include "platform/ui/desktop/list_field.h"

#include <QKeyEvent>
#include <QToolTip>
#include <string>
#include <vector>

#include "platform/ui/typed_text.h"

namespace ui::desktop {

namespace {

// A pause longer than this between two keys lets a key start a new search, as lists on the
// desktop do.
constexpr unsigned long TypingPause = 1000;  // milliseconds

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

}  // namespace

ListField::ListField(QWidget* parent) : QComboBox(parent) {}

int ListField::entryTyped(const QString& typed) const {
    std::vector<std::string> entries;
    for (int i = 0; i < count(); ++i) entries.push_back(itemText(i).toStdString());
    return ui::entryTyped(entries, typed.toStdString());
}

void ListField::keyPressEvent(QKeyEvent* event) {
    if (isEditable()) return QComboBox::keyPressEvent(event);
    if (isModifier(event->key())) return;
    const unsigned long at = event->timestamp();
    const bool paused = lastKey_ != 0 && at > lastKey_ + TypingPause;
    if (writesLetter(*event)) {
        const QString text = event->text();
        // Before anything is typed the space opens the list, as it does on the desktop.
        if (typed_.isEmpty() && text == QLatin1String(" ")) return QComboBox::keyPressEvent(event);
        lastKey_ = at;
        if (search(typed_ + text)) {
            typed_ += text;
        } else if (paused && text != QLatin1String(" ") && search(text)) {
            typed_ = text;
        } else {
            typed_ += text;
            notFound();
        }
        return;
    }
    if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        lastKey_ = at;
        if (!typed_.isEmpty() && !search(typed_)) notFound();
        if (typed_.isEmpty()) said();
        return;
    }
    forget();
    QComboBox::keyPressEvent(event);
}

bool ListField::search(const QString& typed) {
    const int entry = entryTyped(typed);
    if (entry < 0) return false;
    setCurrentIndex(entry);
    said();
    return true;
}

void ListField::notFound() {
    notInList_ = QString::fromUtf8("\"%1\" no está en la lista").arg(typed_);
    setToolTip(notInList_);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), notInList_, this);
}

void ListField::said() {
    if (notInList_.isEmpty()) return;
    notInList_.clear();
    setToolTip({});
    QToolTip::hideText();
}

void ListField::forget() {
    typed_.clear();
    lastKey_ = 0;
}

void ListField::focusInEvent(QFocusEvent* event) {
    forget();
    QComboBox::focusInEvent(event);
}

void ListField::focusOutEvent(QFocusEvent* event) {
    forget();
    said();
    QComboBox::focusOutEvent(event);
}

}  // namespace ui::desktop
