#pragma once
// A drop-down list as a clerk types into it: the keys typed one after the other spell the entry
// wanted, read as typed_text.h reads a list's text. A text that names one entry chooses it; one
// that names none, or several, leaves the list without entry and the field says so in place of
// an entry, until the clerk types on, picks an entry or leaves. Shift, AltGr and the other
// modifier keys are part of typing a letter and never start the text over. While the clerk
// types, the space is a letter of the entry, after a pause as well; only before typing does it
// open the list. An entry picked with the mouse or the arrows is taken as picked.
//
// The opened list (its arrow clicked, Alt+Down) is one more way into the same field: the keys
// that write go to no search of the list's own; the first closes the list and begins a text
// typed into the field, read as above.

#include <QComboBox>
#include <QString>
#include <functional>

namespace ui::desktop {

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

    // Told of every change of the text typed, after the field has shown what it names.
    std::function<void(const QString&)> onTyped;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key typed into the field, closed; false for a key that writes nothing.
    bool type(const QKeyEvent& event);
    void search();

    QString typed_;
    bool openedAnew_ = false;  // the list was opened and nothing is typed into it yet
};

}  // namespace ui::desktop
