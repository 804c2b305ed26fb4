#include "platform/ui/desktop/widget_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "platform/ui/desktop/form_window.h"

namespace ui::desktop {

namespace {

std::string described(const FormWindow& window, std::string_view control) {
    return window.formName() + "." + std::string(control);
}

template <class W>
W* widgetOf(FormWindow& window, std::string_view control) {
    auto* widget = qobject_cast<W*>(window.widget(control));
    if (!widget) throw std::invalid_argument("no control to fill named " + described(window, control));
    if (!widget->isVisible() || !widget->isEnabled())
        throw std::invalid_argument(described(window, control) + " is not there to be used");
    return widget;
}

void key(QWidget& target, int code, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

// The key that types a character: the keyboard's codes for the Latin-1 characters are their
// capitals' code points.
int keyCode(QChar c) {
    const QChar capital = c.toUpper();
    return capital.unicode() >= 0x20 && capital.unicode() <= 0xff ? capital.unicode() : Qt::Key_unknown;
}

void type(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    // Selected as a person selects it; the selection is not offered to other programs, which a
    // display shared by several at once may refuse.
    edit.selectAll();
    if (text.isEmpty()) key(edit, Qt::Key_Delete, Qt::NoModifier);
    typeKeys(edit, text);
}

}  // namespace

void typeKeys(QWidget& target, const QString& text) {
    for (const QChar c : text) key(target, keyCode(c), Qt::NoModifier, QString(c));
}

void fill(FormWindow& window, std::string_view control, std::string_view value) {
    QWidget* widget = window.widget(control);
    const QString text = QString::fromUtf8(value.data(), static_cast<int>(value.size()));
    if (auto* list = qobject_cast<QComboBox*>(widget); list && !list->isEditable()) {
        list = widgetOf<QComboBox>(window, control);
        if (list->findText(text, Qt::MatchExactly) < 0)
            throw std::invalid_argument(described(window, control) + " has no entry \"" + std::string(value) + "\"");
        // A search of its own: whatever was typed into the list before is forgotten.
        list->clearFocus();
        list->setFocus();
        typeKeys(*list, text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        widgetOf<QComboBox>(window, control);
        type(*combo->lineEdit(), text);
    } else if (qobject_cast<QLineEdit*>(widget)) {
        // Text boxes and date fields alike: the date as the person types it.
        type(*widgetOf<QLineEdit>(window, control), text);
    } else if (qobject_cast<QCheckBox*>(widget)) {
        auto* check = widgetOf<QCheckBox>(window, control);
        if ((value == "1") != check->isChecked()) check->click();
    } else {
        throw std::invalid_argument("no control to fill named " + described(window, control));
    }
}

void press(FormWindow& window, std::string_view button) {
    auto* target = qobject_cast<QPushButton*>(window.widget(button));
    if (!target) throw std::invalid_argument("no button named " + described(window, button));
    if (!target->isVisible() || !target->isEnabled())
        throw std::invalid_argument(described(window, button) + " cannot be pressed now");
    target->setFocus();
    // A window that kept the focus on a field whose text it refused is not pressed on.
    if (window.isActiveWindow() && !target->hasFocus()) return;
    target->click();
}

void closeBox(FormWindow& window) { window.close(); }

}  // namespace ui::desktop
