#include "platform/ui/desktop/widget_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "platform/runtime/text.h"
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

void type(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    // Selected as a person selects it; the selection is not offered to other programs, which a
    // display shared by several at once may refuse.
    edit.selectAll();
    if (text.isEmpty()) key(edit, Qt::Key_Delete, Qt::NoModifier);
    for (const QChar c : text) key(edit, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

}  // namespace

void fill(FormWindow& window, std::string_view control, std::string_view value) {
    QWidget* widget = window.widget(control);
    const QString text = QString::fromUtf8(value.data(), static_cast<int>(value.size()));
    if (qobject_cast<QLineEdit*>(widget)) {
        type(*widgetOf<QLineEdit>(window, control), text);
    } else if (qobject_cast<QComboBox*>(widget)) {
        auto* list = widgetOf<QComboBox>(window, control);
        const int index = list->findText(text, Qt::MatchExactly);
        if (index < 0) throw std::invalid_argument(described(window, control) + " has no entry \"" + std::string(value) + "\"");
        list->setFocus();
        list->setCurrentIndex(index);
    } else if (qobject_cast<QDateEdit*>(widget)) {
        auto* picker = widgetOf<QDateEdit>(window, control);
        const auto date = runtime::parseDate(value);
        if (!date) throw std::invalid_argument("not a date for " + described(window, control) + ": " + std::string(value));
        const auto civil = runtime::toCivil(*date);
        picker->setFocus();
        picker->setDate(QDate(civil.year, civil.month, civil.day));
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
    target->click();
}

void closeBox(FormWindow& window) { window.close(); }

}  // namespace ui::desktop
