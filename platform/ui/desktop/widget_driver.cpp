#include "platform/ui/desktop/widget_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "platform/ui/desktop/form_window.h"
#include "platform/ui/desktop/x_keyboard.h"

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

// Counts the keys the program reads from the server: each reaches a window before its widget.
class KeyCounter final : public QObject {
public:
    KeyCounter() { QApplication::instance()->installEventFilter(this); }
    ~KeyCounter() override { QApplication::instance()->removeEventFilter(this); }
    int arrived = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && receiver->isWindowType() &&
            event->spontaneous())
            ++arrived;
        return false;
    }
};

// The window of the widget is the one the keyboard types into, the widget its focus.
void takeKeyboard(QWidget& target) {
    QWidget* window = target.window();
    window->activateWindow();
    target.setFocus();
    QElapsedTimer timer;
    timer.start();
    while (!window->isActiveWindow() || (!target.hasFocus() && target.focusPolicy() != Qt::NoFocus)) {
        if (timer.elapsed() > 5000)
            throw std::runtime_error("the window " + window->windowTitle().toStdString() + " does not take the keyboard");
        window->activateWindow();
        target.setFocus();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Sends what `send` types on the display's keyboard and reads it, as the program reads a
// person's keys: until every key has arrived, or five seconds have passed (a key the window did
// not get is seen in what the window then holds).
template <class Send>
void keyboard(Send send) {
    KeyCounter counter;
    XKeyboard keys;
    const int sent = send(keys);
    keys.sync();
    QElapsedTimer timer;
    timer.start();
    while (counter.arrived < sent && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

void type(QLineEdit& edit, const QString& text) {
    takeKeyboard(edit);
    // Selected as a person selects it; the selection is not offered to other programs, which a
    // display shared by several at once may refuse.
    edit.selectAll();
    if (text.isEmpty()) keyboard([](XKeyboard& keys) { return keys.press("Delete"); });
    typeKeys(edit, text);
}

}  // namespace

void typeKeys(QWidget& target, const QString& text) {
    if (text.isEmpty()) return;
    takeKeyboard(target);
    const std::string utf8 = text.toStdString();
    keyboard([&](XKeyboard& keys) { return keys.type(utf8); });
}

void pressKey(QWidget& target, const char* keyName) {
    takeKeyboard(target);
    keyboard([&](XKeyboard& keys) { return keys.press(keyName); });
}

void fill(FormWindow& window, std::string_view control, std::string_view value) {
    QWidget* widget = window.widget(control);
    const QString text = QString::fromUtf8(value.data(), static_cast<int>(value.size()));
    if (auto* list = qobject_cast<QComboBox*>(widget); list && !list->isEditable()) {
        list = widgetOf<QComboBox>(window, control);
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
