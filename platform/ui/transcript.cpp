#include "platform/ui/transcript.h"

#include "platform/ui/form.h"

namespace ui {

std::string oneLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string messageLine(const Message& message) {
    return "MSGBOX " + message.title + " | " + iconWord(message.icon) + " | " + oneLine(message.text);
}

std::string inputLine(const InputRequest& request) {
    return "INPUTBOX " + request.title + " | " + oneLine(request.prompt) + " | " + request.defaultText;
}

std::string formLine(const Form& form, bool modal) {
    return "FORM " + form.name() + " | " + form.caption() + " | " + (modal ? "modal" : "modeless");
}

}  // namespace ui
