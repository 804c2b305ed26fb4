#include "platform/ui/desktop/boxes.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QPushButton>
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

// The menu of a text box.
const std::pair<const char*, const char*> editingWords[] = {
    {"&Undo", "&Deshacer"}, {"&Redo", "&Rehacer"},  {"Cu&t", "Cor&tar"},
    {"&Copy", "&Copiar"},   {"&Paste", "&Pegar"},   {"Delete", "Eliminar"},
    {"Select All", "Seleccionar todo"},
};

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
    for (const auto& [english, spanish] : editingWords)
        if (std::strcmp(english, sourceText) == 0) return QString::fromUtf8(spanish);
    return {};
}

std::unique_ptr<QMessageBox> makeMessageBox(const Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(boxIcon(message.icon), QString::fromStdString(message.title),
                                             QString::fromStdString(message.text), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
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

std::unique_ptr<QInputDialog> makeInputBox(const InputRequest& request, QWidget* parent) {
    auto box = std::make_unique<QInputDialog>(parent);
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(QString::fromStdString(request.title));
    box->setLabelText(QString::fromStdString(request.prompt));
    box->setTextValue(QString::fromStdString(request.defaultText));
    box->setOkButtonText(spanishCaption(QMessageBox::Ok));
    box->setCancelButtonText(spanishCaption(QMessageBox::Cancel));
    return box;
}

}  // namespace ui::desktop
