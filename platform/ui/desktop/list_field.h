#pragma once
// A drop-down list as a clerk types into it: the keys typed one after the other spell the entry
// wanted. The entry whose text was typed is chosen (letter case ignored), else the first that
// begins with it; when none does, no entry is chosen and the box says so. While the clerk types,
// the space is a letter of the entry; only before typing does it open the list.

#include <QComboBox>
#include <QElapsedTimer>

namespace ui::desktop {

class ListField final : public QComboBox {
public:
    explicit ListField(QWidget* parent);

    // The entry a clerk means by typing `typed`; -1 when none.
    int entryTyped(const QString& typed) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void search();
    void forget();

    QString typed_;
    QElapsedTimer lastKey_;
};

}  // namespace ui::desktop
