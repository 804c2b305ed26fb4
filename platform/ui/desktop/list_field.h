#pragma once
// A drop-down list as a clerk types into it: the keys typed one after the other spell the entry
// wanted, read as typed_text.h reads a list's text. A text that names one entry chooses it; one
// that names none, or several, leaves the list without entry and the field says so in place of
// an entry, until the clerk types on, picks an entry or leaves. Shift, AltGr and the other
// modifier keys are part of typing a letter and never start the text over. While the clerk
// types, the space is a letter of the entry, after a pause as well; only before typing does it
// open the list. An entry picked with the mouse or the arrows is taken as picked.
//
// The opened list (its arrow clicked, Alt+Down, F4) is one more way into the same field: the keys
// that write go to no search of the list's own; the first closes the list and begins a text
// typed into the field, read as above. The keys a list has are the list's and go no further: the
// arrows move in it, Enter takes the entry it highlights, F4, Alt+Up and Alt+Down take it and
// close it, Escape closes it keeping the entry the field had.
//
// The wheel turns the list only while it has the focus: scrolling a window over it leaves it.

#include <QColor>
#include <QComboBox>
#include <QString>
#include <functional>
#include <optional>

namespace ui::desktop {

// The colour of what a field or cell says of a text it cannot take, which stands out from an
// entry.
QColor refusedTextColor();

class ListField final : public QComboBox {
public:
    explicit ListField(QWidget* parent);

    // What the clerk typed since entering the field or picking an entry; empty when the entry
    // shown was picked (or nothing was typed).
    const QString& typed() const { return typed_; }
    // What the field says of a text that names no single entry; empty while it names one.
    QString notInList() const { return currentIndex() < 0 ? placeholderText() : QString(); }
    // Shows a text typed that names no single entry, with what the field says of it; an empty
    // saying shows nothing, as a list without entry does.
    void showNotInList(const QString& saying);
    // Takes a text typed before (one it refused, to be corrected) as the text typed, and shows
    // what it names. It is held whole, as a selected text: the first key that writes begins a new
    // text in its place, Backspace erases it; left so, the field leaves with it.
    void holdTyped(const QString& text);

    // Told of every change of the text typed, after the field has shown what it names.
    std::function<void(const QString&)> onTyped;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key reaching the opened list's view, or the view once the list has closed.
    bool openedListKey(QEvent& event);
    bool closedListKey(QEvent& event);
    // Closes the opened list, the entry it highlights taken or the field's kept.
    void closeList(bool takeHighlighted);
    // A key typed into the field, closed; false for a key that writes nothing.
    bool type(const QKeyEvent& event);
    // Letters typed after the text, or in place of one held whole.
    void append(const QString& letters);
    void forgetTyped();
    void search();

    QString typed_;
    bool heldWhole_ = false;  // typed_ is a text held for the clerk, not typed on this visit
    bool openedAnew_ = false;  // the list was opened and nothing is typed into it yet
    // The key that closed the list: its press, which follows, is the list's too.
    struct Key {
        int key;
        quint64 timestamp;
    };
    std::optional<Key> closedBy_;
};

}  // namespace ui::desktop
