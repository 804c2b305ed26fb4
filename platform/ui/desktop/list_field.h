#pragma once
// A drop-down list as a clerk types into it: the keys typed one after the other spell the entry
// wanted. The entry whose text was typed is chosen (letter case and accents aside), else the
// first that begins with it. A text that no entry begins with leaves the chosen entry as it was
// and the list says so beside itself. Shift, AltGr and the other modifier keys are part of typing
// a letter and never start a search over. While the clerk types, the space is a letter of the
// entry, after a pause as well; only before typing does it open the list. After a pause, a key
// that does not go on with the text typed starts a new search.

#include <QComboBox>
#include <QString>

namespace ui::desktop {

class ListField final : public QComboBox {
public:
    explicit ListField(QWidget* parent);

    // The entry a clerk means by typing `typed` (ui::entryTyped); -1 when none.
    int entryTyped(const QString& typed) const;
    // What the list said of the last text no entry begins with; empty once an entry matches.
    const QString& notInList() const { return notInList_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Chooses the entry meant by `typed`; false, leaving the choice as it was, when there is none.
    bool search(const QString& typed);
    void notFound();
    void said();
    void forget();

    QString typed_;
    unsigned long lastKey_ = 0;  // the time of the last key typed, as the display gives it
    QString notInList_;
};

}  // namespace ui::desktop
