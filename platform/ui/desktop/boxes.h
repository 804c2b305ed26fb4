#pragma once
// Message boxes and input boxes as the desktop shows them: the title, the text, the icon and
// buttons in Spanish, whatever language the desktop speaks.

#include <QMessageBox>
#include <QTranslator>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/message_box.h"

class QInputDialog;

namespace ui::desktop {

// A standard button's Spanish caption ("Aceptar", "Cancelar", "Sí", "No", "Reintentar",
// "Omitir", "Anular"...).
QString spanishCaption(QMessageBox::StandardButton button);

// The words of Spanish message boxes for Qt's standard buttons, over the toolkit's own Spanish:
// installed on the application the presenter makes, so that every dialog of it speaks Spanish.
class SpanishWords final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
    bool isEmpty() const override { return false; }
};

// The width a window needs for its title to be read whole in its title bar.
int titleBarWidth(const QString& title, const QFont& font);

// Boxes in the font given, each at least as wide as its title.
std::unique_ptr<QMessageBox> makeMessageBox(const Message& message, QWidget* parent, const QFont& font);
// The answer of the button that closed the box; closing it otherwise gives the box's escape
// answer (Cancel, No, or OK for a box with OK alone).
Answer answerOf(const QMessageBox& box, const Message& message);
// The box's button for an answer.
QAbstractButton* buttonFor(QMessageBox& box, Answer answer);

// Wide enough for its prompt and its proposed answer too.
std::unique_ptr<QInputDialog> makeInputBox(const InputRequest& request, QWidget* parent, const QFont& font);

}  // namespace ui::desktop
