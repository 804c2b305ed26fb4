#pragma once
// A person at the tests' virtual display, outside the program that shows the windows: finds a
// window by its title, reads it (OCR of what the display shows, as the person's eyes do) and
// clicks a word of it with the mouse, through the X server's test extension. The program gets
// the click as it gets a person's, whenever it next reads its events.

#include <string>
#include <vector>

namespace x_display {

// One thing the person does at the keyboard: types a text (each character as its keys, Shift and
// AltGr included), presses a key by its X name ("Tab", "Return", "Escape"), or waits.
struct Keys {
    enum Kind { Text, Key, Pause } kind;
    std::string what;
    int milliseconds = 0;
};
inline Keys typed(std::string text) { return {Keys::Text, std::move(text)}; }
inline Keys key(std::string name) { return {Keys::Key, std::move(name)}; }
inline Keys pause(int milliseconds) { return {Keys::Pause, {}, milliseconds}; }

// Clicks the middle of `word` as the window titled `windowTitle` shows it now, waiting up to
// twenty seconds for the window to show it (reading takes seconds on a busy machine). Returns an empty text once clicked, else why not.
std::string clickWord(const std::string& windowTitle, const std::string& word);

// What the person reads in the window titled `windowTitle` as the display shows it `milliseconds`
// from now: the picture is taken then and read after (reading takes seconds). Every word read,
// or why none was.
std::string readWindowAfter(const std::string& windowTitle, int milliseconds);

// A place on the display, in its pixels.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Whether a window titled `windowTitle` is shown now.
bool windowShown(const std::string& windowTitle);

// Where the window titled `windowTitle` shows the keyboard's focus, as the person sees it: the
// frame drawn in the desktop's highlight colour around the control that has the focus (the
// uppermost such frame: a window's default button, at its foot, is framed so too). Waits up to
// twenty seconds for the window. Returns an empty text once found, else why not.
std::string focusFrame(const std::string& windowTitle, Area& found);

// The close box of the window titled `windowTitle` clicked: the virtual display has no window
// manager to draw one, so the person asks the window's program to close it, as a window manager
// does when its close box is clicked.
std::string closeBox(const std::string& windowTitle);

// The mouse's left button clicked, or its wheel turned `notches` towards the person (negative:
// away), at that point of the display.
std::string clickAt(int x, int y);
std::string wheelAt(int x, int y, int notches);

// Waits up to twenty seconds for the window titled `windowTitle`, gives it the keyboard focus as
// a click on its caption does, and does the steps on the display's keyboard, in turn. Returns an
// empty text once done, else why not.
std::string typeInto(const std::string& windowTitle, const std::vector<Keys>& steps);
// The steps on the display's keyboard, into whatever has the focus now (a list the mouse opened,
// say), without giving it to any window first.
std::string typeKeys(const std::vector<Keys>& steps);

}  // namespace x_display
