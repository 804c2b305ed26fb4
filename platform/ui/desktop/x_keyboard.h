#pragma once
// The display's own keyboard, pressed through the X server's test extension: what is typed
// reaches whichever window has the keyboard focus, as a person's typing does, with the Shift and
// AltGr presses the keyboard's layout needs for each character (a capital is Shift and its
// letter; an "ñ" on a layout that has it at AltGr is AltGr and its key; a character the layout
// lacks is lent a free key until the keyboard is done with). The program that shows the window reads
// these keys from the server as it reads a person's, with the server's times.

#include <memory>
#include <string>
#include <string_view>

namespace ui::desktop {

class XKeyboard {
public:
    // The keyboard of the display named by DISPLAY. Throws std::runtime_error when that display
    // cannot be opened or has no test extension.
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // Each character of the UTF-8 text as its key, with the modifiers it needs held down around
    // it. Throws std::invalid_argument, before pressing anything, for a character no key can be
    // found or lent for. Returns how many key presses and releases went out (a capital typed with Shift
    // is four), for whoever waits for them to arrive.
    int type(std::string_view text);
    // A key by its X name: "Tab", "Return", "Escape", "BackSpace", "Delete", "Down", held with
    // the modifiers named before it ("Alt+Down", "Shift+Tab"; Alt, Shift, Control). Returns the
    // presses and releases sent. Throws std::invalid_argument for a name the layout lacks.
    int press(std::string_view keyName);
    // Returns once the server has taken every key sent so far.
    void sync();

private:
    struct Display;
    std::unique_ptr<Display> display_;
};

}  // namespace ui::desktop
