#pragma once
// Message boxes and input boxes: what a component asks the user in one line of text. The title
// is shown as given; callers pass the component's own name where they have no title of their own.

#include <optional>
#include <string>
#include <string_view>

namespace ui {

enum class Buttons { OK, OKCancel, YesNo };
enum class Icon { None, Information, Question, Critical, Exclamation };
enum class Answer { OK, Cancel, Yes, No };

// "none", "information", "question", "critical", "exclamation".
const char* iconWord(Icon);
// "OK", "Cancel", "Yes", "No".
const char* answerWord(Answer);
// The answer a word names, letter case ignored; nullopt for any other text.
std::optional<Answer> parseAnswer(std::string_view word);
bool offers(Buttons, Answer);
// What nobody's answer means: OK for an OK box, Cancel for OK/Cancel, No for a question.
Answer unattendedAnswer(Buttons);

struct Message {
    std::string text;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    std::string title;
};

struct InputRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// Shows the box through the installed Ui and returns the button pressed.
Answer messageBox(std::string_view text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                  std::string_view title = {});
// The common case: an OK box with the information icon.
void inform(std::string_view text, std::string_view title);
// A Yes/No question with the question icon; true for Yes.
bool askYesNo(std::string_view text, std::string_view title);
// The typed text on OK, nullopt on Cancel.
std::optional<std::string> inputBox(std::string_view prompt, std::string_view title = {},
                                    std::string_view defaultText = {});

}  // namespace ui
