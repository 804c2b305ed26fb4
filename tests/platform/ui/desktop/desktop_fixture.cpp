#include "tests/platform/ui/desktop/desktop_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QImage>
#include <algorithm>

#include "tests/tools/command_output.h"

#include "platform/ui/desktop/widget_driver.h"
#include <QTableWidget>

namespace desktop_test {

std::vector<std::string> DesktopPresenter::textsOf(const QWidget& window) {
    std::vector<std::string> texts;
    auto add = [&](const QString& text) {
        if (!text.isEmpty()) texts.push_back(text.toStdString());
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        if (auto* label = qobject_cast<const QLabel*>(widget)) add(label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) add(button->text());
        if (auto* edit = qobject_cast<const QLineEdit*>(widget)) add(edit->text());
        if (auto* list = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i) add(list->itemText(i));
        if (auto* table = qobject_cast<const QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column)
                if (auto* header = table->horizontalHeaderItem(column)) add(header->text());
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (auto* item = table->item(row, column)) add(item->text());
        }
    }
    return texts;
}

std::string DesktopPresenter::read(const std::filesystem::path& picture) {
    const QImage image(QString::fromStdString(picture.string()));
    if (image.isNull()) return {};
    // In grey, which reads the light texts on dark ground too (the title bar, a selected text),
    // at two sizes, each reading a few letters the other misses.
    std::string text;
    for (int times : {2, 3}) {
        const auto copy = std::filesystem::path(picture).replace_extension(".read.png");
        image.scaled(image.size() * times, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8)
            .save(QString::fromStdString(copy.string()));
        // One thread: the OCR's own threads wait on each other for minutes on a busy machine.
        text += tools_test::commandOutput("OMP_THREAD_LIMIT=1 tesseract '" + copy.string() + "' stdout 2>/dev/null");
        std::filesystem::remove(copy);
    }
    return text;
}

void DesktopPresenter::answerBoxes() {
    desktop->onMessageShown([this](QMessageBox& box, const ui::Message& message) {
        boxes.push_back(message.text);
        box.defaultButton()->click();
    });
}

void DesktopPresenter::checkWindow(const WindowCase& c) {
    auto form = c.make();
    bool looked = false;
    whenShown([&](ui::Form& shown, ui::desktop::FormWindow& window) {
        looked = true;
        EXPECT_EQ(window.windowTitle().toStdString(), c.caption);
        const auto texts = textsOf(window);
        for (const auto& text : c.texts)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << shown.name() << ": " << text;
        for (const auto& control : shown.controls())
            EXPECT_EQ(std::find(texts.begin(), texts.end(), control->name()), texts.end())
                << shown.name() << " shows the name " << control->name();
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&window) || widget->parentWidget() != &window) continue;
            EXPECT_TRUE(window.rect().contains(widget->geometry())) << shown.name() << " " << widget->objectName().toStdString();
        }
        ui::desktop::closeBox(window);
    });
    form->show(c.modal ? ui::Modality::Modal : ui::Modality::Modeless);
    if (!c.modal) {
        desktop->settle();
        form->unload();
    }
    EXPECT_TRUE(looked) << c.caption;
    whenShown({});
}

}  // namespace desktop_test
