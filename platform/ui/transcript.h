#pragma once
// The one-line record of a box or a window, as the driver prints it for a scripted host:
//   MSGBOX <title> | <icon> | <text>          (line breaks in the text written as \n)
//   INPUTBOX <title> | <prompt> | <default text>
//   FORM <name> | <caption> | modal            (or modeless)

#include <string>
#include <string_view>

#include "platform/ui/message_box.h"

namespace ui {

class Form;

// The text on one line: each line break (CR, LF or CR LF) written as the two characters \n.
std::string oneLine(std::string_view text);

std::string messageLine(const Message& message);
std::string inputLine(const InputRequest& request);
std::string formLine(const Form& form, bool modal);

}  // namespace ui
