#include "platform/ui/desktop/list_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QWheelEvent>
#include <optional>
#include <string>
#include <utility>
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

// What a key does to an opened list that closes it: takes the entry it highlights, or keeps the
// field's entry (Escape).
enum class Closing { Take, Keep };
std::optional<Closing> closingKey(const QKeyEvent& event) {
    const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Closing::Take;
        case Qt::Key_F4:
            if (modifiers == Qt::NoModifier) return Closing::Take;
            return std::nullopt;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (modifiers == Qt::AltModifier) return Closing::Take;
            return std::nullopt;
        case Qt::Key_Escape:
            return Closing::Keep;
        default:
            return std::nullopt;
    }
}

bool leavesWithText(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

}  // namespace

QColor refusedTextColor() { return QColor(0xb0, 0x00, 0x20); }

ListField::ListField(QWidget* parent) : QComboBox(parent) {
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, refusedTextColor());
    setPalette(colors);
    // Never given the focus by the wheel, which would then turn it.
    setFocusPolicy(Qt::StrongFocus);
    // The opened list's keys come here before the list's own search sees them.
    view()->installEventFilter(this);
    // An entry picked in the opened list is the field's entry, whatever was typed before.
    connect(this, &QComboBox::activated, this, [this] { forgetTyped(); });
}

bool ListField::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type kind = event->type();
    if (watched != view() || isEditable() ||
        (kind != QEvent::KeyPress && kind != QEvent::KeyRelease && kind != QEvent::InputMethod &&
         kind != QEvent::ShortcutOverride))
        return QComboBox::eventFilter(watched, event);
    return view()->isVisible() ? openedListKey(*event) : closedListKey(*event);
}

bool ListField::openedListKey(QEvent& event) {
    const QEvent::Type kind = event.type();
    // A letter composed of several keys (a dead key's accent) may come whole, as an input
    // method's.
    if (kind == QEvent::InputMethod) {
        const QString letters = static_cast<const QInputMethodEvent&>(event).commitString();
        if (letters.trimmed().isEmpty()) return true;
        hidePopup();
        if (std::exchange(openedAnew_, false)) forgetTyped();
        append(letters);
        return true;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    // The keys that close a list do it as the key comes (its shortcut override, before any
    // shortcut or button of the window could take it), and are spent there.
    if (kind != QEvent::KeyRelease) {
        if (const auto closing = closingKey(key)) {
            closeList(*closing == Closing::Take);
            closedBy_ = Key{key.key(), key.timestamp()};
            event.accept();
            return true;
        }
    }
    if (kind != QEvent::KeyPress) return QComboBox::eventFilter(view(), &event);
    const bool letter = writesLetter(key);
    if (!letter && key.key() != Qt::Key_Backspace) return QComboBox::eventFilter(view(), &event);
    // A blank before the text is no part of it: the list stays open.
    if (letter && openedAnew_ && key.text() == QLatin1String(" ")) return true;
    // Typing into the opened list types a text of its own into the field.
    hidePopup();
    if (letter && std::exchange(openedAnew_, false)) forgetTyped();
    type(key);
    return true;
}

bool ListField::closedListKey(QEvent& event) {
    // The press of the key that closed the list follows it here, and goes nowhere.
    if (event.type() != QEvent::InputMethod && closedBy_) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() == closedBy_->key && key.timestamp() == closedBy_->timestamp) {
            if (event.type() == QEvent::KeyPress) closedBy_.reset();
            return true;
        }
    }
    // Keys typed right after the first may still come this way once the list has closed: they
    // are the field's, Tab and Enter included (which the list itself, even closed, would take
    // as the pick of the entry it highlights). To the field, or to the one a Tab among them has
    // moved to.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == view() || view()->isAncestorOf(focused)) focused = this;
    QCoreApplication::sendEvent(focused, &event);
    return true;
}

void ListField::closeList(bool takeHighlighted) {
    const QModelIndex highlighted = view()->currentIndex();
    hidePopup();
    if (!takeHighlighted || !highlighted.isValid() || !(highlighted.flags() & Qt::ItemIsEnabled)) return;
    // Picked, as with the mouse.
    setCurrentIndex(highlighted.row());
    emit activated(highlighted.row());
    emit textActivated(itemText(highlighted.row()));
}

void ListField::showPopup() {
    openedAnew_ = true;
    QComboBox::showPopup();
    // Before the list's own handling, which the opening may have put first: that one would
    // take Enter or Tab typed after the text as the pick of the entry it highlights.
    view()->installEventFilter(this);
}

void ListField::keyPressEvent(QKeyEvent* event) {
    if (isEditable()) return QComboBox::keyPressEvent(event);
    if (isModifier(event->key())) return;
    if (writesLetter(*event)) {
        // Before anything is typed the space opens the list, as it does on the desktop.
        if ((typed_.isEmpty() || heldWhole_) && event->text() == QLatin1String(" ")) return QComboBox::keyPressEvent(event);
        type(*event);
        return;
    }
    if (event->key() == Qt::Key_Backspace && type(*event)) return;
    // Enter and Tab leave the field with its text: a grid's cell reads the text once the key
    // has gone through, so they must not forget it.
    if (leavesWithText(event->key())) return QComboBox::keyPressEvent(event);
    // The arrows, the mouse's list and the like pick an entry as it stands.
    forgetTyped();
    QComboBox::keyPressEvent(event);
}

bool ListField::type(const QKeyEvent& event) {
    if (writesLetter(event)) return append(event.text()), true;
    if (event.key() != Qt::Key_Backspace || typed_.isEmpty()) return false;
    // A text held whole goes whole, as a selected text does.
    if (std::exchange(heldWhole_, false)) typed_.clear();
    else typed_.chop(1);
    search();
    return true;
}

void ListField::append(const QString& letters) {
    if (std::exchange(heldWhole_, false)) typed_.clear();
    typed_ += letters;
    search();
}

void ListField::forgetTyped() {
    typed_.clear();
    heldWhole_ = false;
}

void ListField::holdTyped(const QString& text) {
    typed_ = text;
    heldWhole_ = true;
    search();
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

void ListField::inputMethodEvent(QInputMethodEvent* event) {
    if (isEditable()) return QComboBox::inputMethodEvent(event);
    // A composed letter is typed as any other, never searched for by the list itself.
    if (event->commitString().isEmpty()) return;
    append(event->commitString());
}

void ListField::wheelEvent(QWheelEvent* event) {
    // A wheel turned to scroll the window, over a list the clerk is not in, is the window's.
    if (!hasFocus()) return event->ignore();
    QComboBox::wheelEvent(event);
}

void ListField::focusInEvent(QFocusEvent* event) {
    // Each visit types its own text (but the one held for it); back from its opened list, the
    // field is where it was.
    if (event->reason() != Qt::PopupFocusReason && !heldWhole_) forgetTyped();
    QComboBox::focusInEvent(event);
}

}  // namespace ui::desktop
