#include "platform/ui/desktop/x_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/utf8.h"

namespace ui::desktop {

struct XKeyboard::Display {
    ::Display* x = nullptr;
    // Keys lent to characters the layout lacks, given back when the keyboard is done: the program
    // that reads the keys looks the layout up as it reads them, later than they were sent.
    std::vector<std::pair<KeyCode, KeySym>> lent;
    ~Display() {
        if (!x) return;
        for (const auto& [key, sym] : lent) {
            KeySym none[] = {NoSymbol};
            XChangeKeyboardMapping(x, key, 1, none, 1);
        }
        XCloseDisplay(x);
    }
};

namespace {

// Where a keysym sits on the layout: its key and the level (0 plain, 1 Shift, 2 AltGr, 3 both).
struct Place {
    KeyCode key = 0;
    int level = 0;
};

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        const runtime::utf8::Character c = runtime::utf8::read(text, i, runtime::utf8::Form::Loose);
        if (c.broken) throw std::invalid_argument("the text to type is not UTF-8");
        result.push_back(c.code);
        i += c.size;
    }
    return result;
}

// The keysym of a character: Latin-1 ones are their own code; the rest are the code marked as
// Unicode; a line break is the Enter key and a tab the Tab key.
KeySym keysymOf(char32_t c) {
    if (c == U'\n') return XK_Return;
    if (c == U'\t') return XK_Tab;
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;
    return 0x01000000 | c;
}

std::string describe(char32_t c) { return "\"" + runtime::utf8::encode(c) + "\""; }

// The plainest place of the keysym on the first group of the layout: a key that gives it
// without modifiers before one that needs Shift, and so on.
bool find(::Display* x, KeySym wanted, Place& place) {
    int low = 0, high = 0;
    XDisplayKeycodes(x, &low, &high);
    for (int level = 0; level < 4; ++level)
        for (int key = low; key <= high; ++key)
            if (XkbKeycodeToKeysym(x, static_cast<KeyCode>(key), 0, level) == wanted) {
                place = {static_cast<KeyCode>(key), level};
                return true;
            }
    return false;
}

}  // namespace

XKeyboard::XKeyboard() : display_(std::make_unique<Display>()) {
    display_->x = XOpenDisplay(nullptr);
    if (!display_->x) throw std::runtime_error("the display's keyboard cannot be reached: no display to open");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_->x, &event, &error, &major, &minor))
        throw std::runtime_error("the display's keyboard cannot be pressed: the display has no XTEST extension");
}

XKeyboard::~XKeyboard() = default;

int XKeyboard::type(std::string_view text) {
    ::Display* x = display_->x;
    Place shift, altGr;
    const bool hasShift = find(x, XK_Shift_L, shift), hasAltGr = find(x, XK_ISO_Level3_Shift, altGr);
    // A character the layout lacks goes on a key the layout leaves free, as a keyboard whose
    // layout has it would type it.
    auto& lent = display_->lent;
    const std::size_t lentBefore = lent.size();
    auto lend = [&](KeySym sym, Place& place) {
        for (const auto& [key, lentSym] : lent)
            if (lentSym == sym) return place = {key, 0}, true;
        int low = 0, high = 0;
        XDisplayKeycodes(x, &low, &high);
        for (int key = high; key >= low; --key) {
            bool free = true;
            for (int level = 0; level < 4 && free; ++level)
                free = XkbKeycodeToKeysym(x, static_cast<KeyCode>(key), 0, level) == NoSymbol;
            for (const auto& taken : lent) free = free && taken.first != key;
            if (!free) continue;
            KeySym syms[] = {sym};
            XChangeKeyboardMapping(x, key, 1, syms, 1);
            lent.emplace_back(static_cast<KeyCode>(key), sym);
            place = {static_cast<KeyCode>(key), 0};
            return true;
        }
        return false;
    };
    std::vector<Place> places;
    for (const char32_t c : codePoints(text)) {
        Place place;
        const bool found = find(x, keysymOf(c), place) && !(place.level & 1 && !hasShift) && !(place.level & 2 && !hasAltGr);
        if (!found && !lend(keysymOf(c), place)) throw std::invalid_argument("the keyboard has no key for " + describe(c));
        places.push_back(place);
    }
    if (lent.size() > lentBefore) XSync(x, False);
    int events = 0;
    auto key = [&](KeyCode code, bool down) {
        XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
        ++events;
    };
    for (const Place& place : places) {
        if (place.level & 1) key(shift.key, true);
        if (place.level & 2) key(altGr.key, true);
        key(place.key, true);
        key(place.key, false);
        if (place.level & 2) key(altGr.key, false);
        if (place.level & 1) key(shift.key, false);
    }
    XFlush(x);
    return events;
}

int XKeyboard::press(std::string_view keyName) {
    ::Display* x = display_->x;
    // The keys held down around the last one, in the order named.
    std::vector<KeyCode> held;
    for (std::size_t plus; (plus = keyName.find('+')) != std::string_view::npos && plus + 1 < keyName.size();) {
        const std::string_view modifier = keyName.substr(0, plus);
        const KeySym sym = modifier == "Alt" ? XK_Alt_L : modifier == "Shift" ? XK_Shift_L
                         : modifier == "Control" ? XK_Control_L : NoSymbol;
        Place place;
        if (sym == NoSymbol || !find(x, sym, place))
            throw std::invalid_argument("the keyboard has no modifier " + std::string(modifier));
        held.push_back(place.key);
        keyName.remove_prefix(plus + 1);
    }
    const KeySym sym = XStringToKeysym(std::string(keyName).c_str());
    Place place;
    if (sym == NoSymbol || !find(x, sym, place) || place.level != 0)
        throw std::invalid_argument("the keyboard has no key " + std::string(keyName));
    for (const KeyCode modifier : held) XTestFakeKeyEvent(x, modifier, True, CurrentTime);
    XTestFakeKeyEvent(x, place.key, True, CurrentTime);
    XTestFakeKeyEvent(x, place.key, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        XTestFakeKeyEvent(x, *modifier, False, CurrentTime);
    XFlush(x);
    return 2 + 2 * static_cast<int>(held.size());
}

void XKeyboard::sync() { XSync(display_->x, False); }

}  // namespace ui::desktop
