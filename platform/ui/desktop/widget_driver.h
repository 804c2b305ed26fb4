#pragma once
// Does to a window's widgets what a person does, for whoever drives real windows in place of one
// (the host driver's --fill and --press, tests): the value goes in through the widget, and the
// widget tells the form as it tells it of a person's doing.

#include <string_view>

namespace ui::desktop {

class FormWindow;

// A text box gets the text typed over its whole content, key by key; a list the entry of that
// text; a date picker the date (any date text the regional settings read, or yyyy-mm-dd); a check
// box is checked by "1" and cleared by "0". Throws std::invalid_argument for a control the window
// has no widget for, or a value it cannot take.
void fill(FormWindow& window, std::string_view control, std::string_view value);
// Clicks the button.
void press(FormWindow& window, std::string_view button);
// Clicks the window's close box.
void closeBox(FormWindow& window);

}  // namespace ui::desktop
