#pragma once
// Pictures of windows, for a newcomer and for tests: the window as it is drawn, under a caption
// bar that shows its title (a virtual display has no window manager to draw one).

#include <filesystem>
#include <string>

class QWidget;

namespace ui::desktop {

class Screenshots {
public:
    explicit Screenshots(std::filesystem::path folder);

    // Saves <folder>/<name>-<nn>.png, nn the first number (from 01) that no earlier picture of
    // that name took, so that several runs into one folder keep every picture. Returns the file.
    std::filesystem::path save(QWidget& window, const std::string& name) const;

private:
    std::filesystem::path folder_;
};

}  // namespace ui::desktop
