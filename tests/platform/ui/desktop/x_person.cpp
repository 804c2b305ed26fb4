#include "tests/platform/ui/desktop/x_person.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/ui/desktop/x_keyboard.h"

namespace x_display {

namespace {

namespace stdfs = std::filesystem;

// Small widget texts read better enlarged.
constexpr int Enlargement = 3;
// A window's ground, the desktop style's light grey.
constexpr unsigned char Ground = 0xef;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

std::string titleOf(Display* display, Window window) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &items, &left, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return title;
}

// The shown window with that title, among the top-level windows and their children.
std::optional<Window> findWindow(Display* display, Window parent, const std::string& title, int depth) {
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (titleOf(display, children[i]) == title) found = children[i];
        else if (depth > 0) found = findWindow(display, children[i], title, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// One colour of a pixel of the picture, 0 to 255.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long value = (pixel & mask) >> shift, max = mask >> shift;
    return static_cast<unsigned char>(value * 255 / max);
}

// The highlight colour of the desktop's style, which frames the control with the keyboard's focus
// (and the window's default button), blended or not with what stands around it: clearly blue.
bool highlighted(unsigned long pixel, const XImage& image) {
    const int red = channel(pixel, image.red_mask), green = channel(pixel, image.green_mask),
              blue = channel(pixel, image.blue_mask);
    return blue - red >= 60 && blue - green >= 20;
}

// The window as the display shows it, enlarged, as a PPM picture for reading: the ink of its texts
// on their ground, without the highlight colour, whose frames and bars (the focus's frame round
// a button, a progress bar's fill) make the reader take a line of text for a picture.
bool savePicture(Display* display, Window window, int width, int height, const stdfs::path& file) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width * Enlargement << ' ' << height * Enlargement << "\n255\n";
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * Enlargement * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                    channel(pixel, image->blue_mask)};
            if (highlighted(pixel, *image)) rgb[0] = rgb[1] = rgb[2] = Ground;
            for (int copy = 0; copy < Enlargement; ++copy)
                for (int c = 0; c < 3; ++c) row[(static_cast<std::size_t>(x) * Enlargement + copy) * 3 + c] = rgb[c];
        }
        for (int copy = 0; copy < Enlargement; ++copy) out.write(reinterpret_cast<const char*>(row.data()), row.size());
    }
    XDestroyImage(image);
    return static_cast<bool>(out);
}

// Where the OCR reads the word in the picture: its middle, in the picture's pixels. `read` gets
// every word read.
std::optional<std::pair<int, int>> findWord(const stdfs::path& picture, const std::string& word, std::string& read) {
    // One thread: on a busy machine tesseract's own threads wait on each other for many seconds.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + picture.string() + "' stdout tsv 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    // level page block paragraph line word left top width height confidence text
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() < 12 || fields[11].empty()) continue;
        read += (read.empty() ? "" : " ") + fields[11];
        if (fields[11] != word) continue;
        try {
            return std::make_pair(std::stoi(fields[6]) + std::stoi(fields[8]) / 2,
                                  std::stoi(fields[7]) + std::stoi(fields[9]) / 2);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// The uppermost frame of highlighted pixels in the window: its bounding box, in the window's pixels.
std::optional<Area> uppermostFrame(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::vector<char> lit(static_cast<std::size_t>(width) * height, 0);
    std::optional<std::pair<int, int>> first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (highlighted(XGetPixel(image, x, y), *image)) {
                lit[static_cast<std::size_t>(y) * width + x] = 1;
                if (!first) first = {x, y};
            }
    XDestroyImage(image);
    if (!first) return std::nullopt;
    // The pixels joined to the first one, corners included.
    int left = first->first, right = left, top = first->second, bottom = top;
    std::vector<std::pair<int, int>> pending{*first};
    lit[static_cast<std::size_t>(top) * width + left] = 0;
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                char& at = lit[static_cast<std::size_t>(ny) * width + nx];
                if (!at) continue;
                at = 0;
                pending.emplace_back(nx, ny);
            }
    }
    return Area{left, top, right - left + 1, bottom - top + 1};
}

std::string tryClick(Display* display, const std::string& windowTitle, const std::string& word, const stdfs::path& picture) {
    const Window root = DefaultRootWindow(display);
    const auto window = findWindow(display, root, windowTitle, 1);
    if (!window) return "no window titled \"" + windowTitle + "\" is shown";
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, *window, &attributes);
    if (!savePicture(display, *window, attributes.width, attributes.height, picture))
        return "the picture of \"" + windowTitle + "\" cannot be taken";
    std::string read;
    const auto at = findWord(picture, word, read);
    if (!at) return "\"" + word + "\" is not read in the window \"" + windowTitle + "\", which reads: " + read;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *window, root, at->first / Enlargement, at->second / Enlargement, &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
    return {};
}

}  // namespace

std::string clickWord(const std::string& windowTitle, const std::string& word) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "the display cannot be opened";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) return "the display has no XTEST extension";
    static std::atomic<int> serial{0};
    const stdfs::path picture =
        stdfs::temp_directory_path() / ("x-person-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".ppm");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string why;
    do {
        why = tryClick(display.get(), windowTitle, word, picture);
        if (why.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    std::error_code ignored;
    stdfs::remove(picture, ignored);
    return why;
}

std::string readWindowAfter(const std::string& windowTitle, int milliseconds) {
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "(the display cannot be opened)";
    static std::atomic<int> serial{0};
    const stdfs::path picture = stdfs::temp_directory_path() / ("x-person-read-" + std::to_string(::getpid()) + "-" +
                                                                std::to_string(++serial) + ".ppm");
    std::this_thread::sleep_until(at);
    const auto window = findWindow(display.get(), DefaultRootWindow(display.get()), windowTitle, 1);
    if (!window) return "(no window titled \"" + windowTitle + "\" is shown)";
    XWindowAttributes attributes{};
    XGetWindowAttributes(display.get(), *window, &attributes);
    if (!savePicture(display.get(), *window, attributes.width, attributes.height, picture))
        return "(the picture of \"" + windowTitle + "\" cannot be taken)";
    std::string read;
    findWord(picture, "", read);
    std::error_code ignored;
    stdfs::remove(picture, ignored);
    return read;
}

bool windowShown(const std::string& windowTitle) {
    DisplayHandle display(XOpenDisplay(nullptr));
    return display && findWindow(display.get(), DefaultRootWindow(display.get()), windowTitle, 1).has_value();
}

std::string focusFrame(const std::string& windowTitle, Area& found) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "the display cannot be opened";
    const Window root = DefaultRootWindow(display.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string why;
    do {
        if (const auto window = findWindow(display.get(), root, windowTitle, 1)) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display.get(), *window, &attributes);
            if (const auto frame = uppermostFrame(display.get(), *window, attributes.width, attributes.height)) {
                Window child = 0;
                found = *frame;
                XTranslateCoordinates(display.get(), *window, root, frame->x, frame->y, &found.x, &found.y, &child);
                return {};
            }
            why = "the window \"" + windowTitle + "\" shows no focus";
        } else {
            why = "no window titled \"" + windowTitle + "\" is shown";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return why;
}

namespace {

std::string pressButton(int x, int y, unsigned int button, int times) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "the display cannot be opened";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) return "the display has no XTEST extension";
    XTestFakeMotionEvent(display.get(), DefaultScreen(display.get()), x, y, CurrentTime);
    XSync(display.get(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A finger holds the button a moment; a wheel's notches come one after the other.
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(display.get(), button, True, CurrentTime);
        XSync(display.get(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        XTestFakeButtonEvent(display.get(), button, False, CurrentTime);
        XSync(display.get(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

}  // namespace

std::string closeBox(const std::string& windowTitle) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "the display cannot be opened";
    const auto window = findWindow(display.get(), DefaultRootWindow(display.get()), windowTitle, 1);
    if (!window) return "no window titled \"" + windowTitle + "\" is shown";
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), *window, False, NoEventMask, &close);
    XSync(display.get(), False);
    return {};
}

std::string clickAt(int x, int y) { return pressButton(x, y, Button1, 1); }

// The X server's buttons 4 and 5 are the wheel turned away from the person and towards them.
std::string wheelAt(int x, int y, int notches) { return pressButton(x, y, notches < 0 ? Button4 : Button5, std::abs(notches)); }

std::string typeInto(const std::string& windowTitle, const std::vector<Keys>& steps) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return "the display cannot be opened";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::optional<Window> window;
    while (!(window = findWindow(display.get(), DefaultRootWindow(display.get()), windowTitle, 1))) {
        if (std::chrono::steady_clock::now() > deadline) return "no window titled \"" + windowTitle + "\" is shown";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XSetInputFocus(display.get(), *window, RevertToParent, CurrentTime);
    XSync(display.get(), False);
    // A person looks at the window before typing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return typeKeys(steps);
}

std::string typeKeys(const std::vector<Keys>& steps) {
    try {
        ui::desktop::XKeyboard keyboard;
        for (const auto& step : steps) {
            if (step.kind == Keys::Text) keyboard.type(step.what);
            else if (step.kind == Keys::Key) keyboard.press(step.what);
            else std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
            keyboard.sync();
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace x_display
