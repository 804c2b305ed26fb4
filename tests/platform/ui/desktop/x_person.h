#pragma once
// A person at the tests' virtual display, outside the program that shows the windows: finds a
// window by its title, reads it (OCR of what the display shows, as the person's eyes do) and
// clicks a word of it with the mouse, through the X server's test extension. The program gets
// the click as it gets a person's, whenever it next reads its events.

#include <string>

namespace x_display {

// Clicks the middle of `word` as the window titled `windowTitle` shows it now, waiting up to five
// seconds for the window to show it. Returns an empty text once clicked, else why not.
std::string clickWord(const std::string& windowTitle, const std::string& word);

}  // namespace x_display
