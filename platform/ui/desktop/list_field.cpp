#include "platform/ui/desktop/list_field.h"

#include <QKeyEvent>

namespace ui::desktop {

namespace {
// A pause longer than this between two keys starts a new search, as lists on the desktop do.
constexpr qint64 TypingPause = 1000;  // milliseconds
}  // namespace

ListField::ListField(QWidget* parent) : QComboBox(parent) {}

int ListField::entryTyped(const QString& typed) const {
    if (typed.isEmpty()) return -1;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(typed, Qt::CaseInsensitive) == 0) return i;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) return i;
    return -1;
}

void ListField::keyPressEvent(QKeyEvent* event) {
    if (isEditable()) return QComboBox::keyPressEvent(event);
    if (!typed_.isEmpty() && lastKey_.isValid() && lastKey_.elapsed() > TypingPause) forget();
    const QString text = event->text();
    const bool letter = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Before anything is typed the space opens the list, as it does on the desktop.
    if (letter && !(typed_.isEmpty() && text == QLatin1String(" "))) {
        typed_ += text;
        lastKey_.restart();
        search();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        lastKey_.restart();
        if (!typed_.isEmpty()) search();
        return;
    }
    forget();
    QComboBox::keyPressEvent(event);
}

void ListField::search() {
    const int entry = entryTyped(typed_);
    if (entry < 0) setPlaceholderText(QString::fromUtf8("\"%1\" no está en la lista").arg(typed_));
    setCurrentIndex(entry);
}

void ListField::forget() {
    typed_.clear();
    lastKey_.invalidate();
}

void ListField::focusInEvent(QFocusEvent* event) {
    forget();
    QComboBox::focusInEvent(event);
}

void ListField::focusOutEvent(QFocusEvent* event) {
    forget();
    QComboBox::focusOutEvent(event);
}

}  // namespace ui::desktop
