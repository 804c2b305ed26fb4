#include "platform/ui/message_box.h"

#include "platform/ui/names.h"
#include "platform/ui/ui.h"

namespace ui {

const char* iconWord(Icon icon) {
    switch (icon) {
        case Icon::None: return "none";
        case Icon::Information: return "information";
        case Icon::Question: return "question";
        case Icon::Critical: return "critical";
        case Icon::Exclamation: return "exclamation";
    }
    return "none";
}

const char* answerWord(Answer answer) {
    switch (answer) {
        case Answer::OK: return "OK";
        case Answer::Cancel: return "Cancel";
        case Answer::Yes: return "Yes";
        case Answer::No: return "No";
    }
    return "OK";
}

std::optional<Answer> parseAnswer(std::string_view word) {
    for (Answer a : {Answer::OK, Answer::Cancel, Answer::Yes, Answer::No})
        if (sameName(word, answerWord(a))) return a;
    return std::nullopt;
}

bool offers(Buttons buttons, Answer answer) {
    switch (buttons) {
        case Buttons::OK: return answer == Answer::OK;
        case Buttons::OKCancel: return answer == Answer::OK || answer == Answer::Cancel;
        case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    }
    return false;
}

Answer unattendedAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK: return Answer::OK;
        case Buttons::OKCancel: return Answer::Cancel;
        case Buttons::YesNo: return Answer::No;
    }
    return Answer::OK;
}

Answer messageBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) {
    return current()->showMessage(Message{std::string(text), buttons, icon, std::string(title)});
}

void inform(std::string_view text, std::string_view title) {
    messageBox(text, Buttons::OK, Icon::Information, title);
}

bool askYesNo(std::string_view text, std::string_view title) {
    return messageBox(text, Buttons::YesNo, Icon::Question, title) == Answer::Yes;
}

std::optional<std::string> inputBox(std::string_view prompt, std::string_view title, std::string_view defaultText) {
    return current()->askInput(InputRequest{std::string(prompt), std::string(title), std::string(defaultText)});
}

}  // namespace ui
