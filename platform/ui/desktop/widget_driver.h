#pragma once
// Does to a window's widgets what a person does, for whoever drives real windows in place of one
// (the host driver's --fill and --press, tests): the value goes in through the widget, and the
// widget tells the form as it tells it of a person's doing.

#include <string_view>

class QString;
class QWidget;

namespace ui::desktop {

class FormWindow;

// Typed key by key, as a person types: a text box gets the text over its whole content; a
// drop-down list the text's letters typed into the list; a date field the date as written (what
// the field reads of it: "10/12/2026", "5/11/2026", "10122026", yyyy-mm-dd). A check box is
// checked by "1" and cleared by "0". Throws std::invalid_argument for a control the window has
// no widget for; what the window refuses of a typed value, it refuses as it refuses a person's.
void fill(FormWindow& window, std::string_view control, std::string_view value);
// Each character of the text as the keys that type it on the display's keyboard (through the X
// server, Shift and AltGr held where the layout needs them), into the widget's window with the
// widget focused; returns once the program has read them. Throws std::runtime_error when the
// window does not take the keyboard or the display has no keyboard to press,
// std::invalid_argument for a character the keyboard has no key for.
void typeKeys(QWidget& target, const QString& text);
// A key by its X name ("Tab", "Return", "Escape", "BackSpace"), pressed as typeKeys types.
void pressKey(QWidget& target, const char* keyName);
// Clicks the button, unless the window keeps the focus on a field whose text it refuses.
void press(FormWindow& window, std::string_view button);
// Clicks the window's close box.
void closeBox(FormWindow& window);

}  // namespace ui::desktop
