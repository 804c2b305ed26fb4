#include "tests/platform/ui/desktop/x_display.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace x_display {

namespace {

const std::filesystem::path root = ADDIN_X_DISPLAY_ROOT;

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string use() {
    if (std::filesystem::exists(root / "unavailable")) return "no virtual display: " + firstLine(root / "unavailable");
    const std::string display = firstLine(root / "display");
    if (display.empty())
        return "no virtual display: the x_display fixture has not run (" + (root / "display").string() + ")";
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XAUTHORITY", (root / "xauthority").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    // Windows go to that display even when the desktop the tests run from speaks Wayland.
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return {};
}

}  // namespace x_display
