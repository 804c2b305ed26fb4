#include "platform/ui/desktop/boxes.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstring>

namespace ui::desktop {

namespace {

struct StandardWord {
    QMessageBox::StandardButton button;
    const char* english;  // Qt's own text
    const char* spanish;
};

// The words of Windows' Spanish message boxes.
const StandardWord standardWords[] = {
    {QMessageBox::Ok, "OK", "Aceptar"},
    {QMessageBox::Cancel, "Cancel", "Cancelar"},
    {QMessageBox::Yes, "&Yes", "&S\xC3\xAD"},
    {QMessageBox::No, "&No", "&No"},
    {QMessageBox::Retry, "Retry", "Reintentar"},
    {QMessageBox::Ignore, "Ignore", "Omitir"},
    {QMessageBox::Abort, "Abort", "Anular"},
    {QMessageBox::Close, "Close", "Cerrar"},
    {QMessageBox::YesToAll, "Yes to &All", "S\xC3\xAD a &todo"},
    {QMessageBox::NoToAll, "N&o to All", "N&o a todo"},
    {QMessageBox::Save, "Save", "Guardar"},
    {QMessageBox::Open, "Open", "Abrir"},
    {QMessageBox::Help, "Help", "Ayuda"},
    {QMessageBox::Apply, "Apply", "Aplicar"},
    {QMessageBox::Reset, "Reset", "Restablecer"},
    {QMessageBox::Discard, "Discard", "Descartar"},
};

// Room in a title bar beside the title: the window's icon and its buttons.
constexpr int TitleBarButtons = 112;
// A text field's frame and padding.
constexpr int EditPadding = 16;

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information: return QMessageBox::Information;
        case Icon::Question: return QMessageBox::Question;
        case Icon::Critical: return QMessageBox::Critical;
        case Icon::Exclamation: return QMessageBox::Warning;
        case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(Answer answer) {
    switch (answer) {
        case Answer::OK: return QMessageBox::Ok;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

std::vector<Answer> answersOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK: return {Answer::OK};
        case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
        case Buttons::YesNo: return {Answer::Yes, Answer::No};
    }
    return {Answer::OK};
}

}  // namespace

QString spanishCaption(QMessageBox::StandardButton button) {
    for (const auto& word : standardWords)
        if (word.button == button) return QString::fromUtf8(word.spanish);
    return {};
}

QString SpanishWords::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText) return {};
    for (const auto& word : standardWords)
        if (std::strcmp(word.english, sourceText) == 0) return QString::fromUtf8(word.spanish);
    return {};
}

int titleBarWidth(const QString& title, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + TitleBarButtons;
}

std::unique_ptr<QMessageBox> makeMessageBox(const Message& message, QWidget* parent, const QFont& font) {
    auto box = std::make_unique<QMessageBox>(boxIcon(message.icon), QString::fromStdString(message.title),
                                             QString::fromStdString(message.text), QMessageBox::NoButton, parent);
    box->setFont(font);
    box->setTextFormat(Qt::PlainText);
    // The box is at least as wide as its title: a room-taking row under the rest, since the box
    // sizes itself to its layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box->windowTitle(), font), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    const auto answers = answersOf(message.buttons);
    for (Answer answer : answers) box->addButton(standardButton(answer))->setText(spanishCaption(standardButton(answer)));
    // The first button is the default one, as in the original boxes; Escape gives the answer of
    // a box nobody answered.
    box->setDefaultButton(standardButton(answers.front()));
    box->setEscapeButton(box->button(standardButton(unattendedAnswer(message.buttons))));
    return box;
}

Answer answerOf(const QMessageBox& box, const Message& message) {
    for (Answer answer : answersOf(message.buttons))
        if (box.clickedButton() && box.clickedButton() == box.button(standardButton(answer))) return answer;
    return unattendedAnswer(message.buttons);
}

QAbstractButton* buttonFor(QMessageBox& box, Answer answer) { return box.button(standardButton(answer)); }

std::unique_ptr<QInputDialog> makeInputBox(const InputRequest& request, QWidget* parent, const QFont& font) {
    auto box = std::make_unique<QInputDialog>(parent);
    box->setFont(font);
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(QString::fromStdString(request.title));
    box->setLabelText(QString::fromStdString(request.prompt));
    box->setTextValue(QString::fromStdString(request.defaultText));
    box->setOkButtonText(spanishCaption(QMessageBox::Ok));
    box->setCancelButtonText(spanishCaption(QMessageBox::Cancel));
    // Wide enough for the title, every line of the prompt and the proposed answer whole: the
    // field for the answer takes that width, and the box lays itself out around it.
    const QFontMetrics metrics(font);
    int text = metrics.horizontalAdvance(box->textValue()) + EditPadding;
    for (const QString& line : box->labelText().split(QLatin1Char('\n'))) text = std::max(text, metrics.horizontalAdvance(line));
    const int margins = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box.get()) +
                        box->style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, box.get());
    if (auto* answer = box->findChild<QLineEdit*>())
        answer->setMinimumWidth(std::max(titleBarWidth(box->windowTitle(), font) - margins, text));
    return box;
}

}  // namespace ui::desktop
