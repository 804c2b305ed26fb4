#pragma once
// What the process row of the run's progress window showed while a PAC client worked, read at
// each yield to the message loop (the clients yield after every step): each new caption, and
// each new maximum (as a negative number) and value of the bar. The window starts unloaded.

#include <string>
#include <vector>

#include "cfdi/status_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/scripted_ui.h"

namespace pactest {

class ProgressRecorder {
public:
    // Starts recording what the window shows under that UI.
    void attach(ui::ScriptedUi& ui) {
        cfdi::unloadStatusWindow();
        captions.clear();
        bar.clear();
        ui.onYield([this] { record(); });
    }

    std::vector<std::string> captions;
    std::vector<int> bar;

private:
    void record() {
        if (!cfdi::statusWindowLoaded()) return;
        auto window = cfdi::statusWindow();
        const std::string caption = window->label("lblStatusProcess").caption();
        if (!caption.empty() && (captions.empty() || captions.back() != caption)) captions.push_back(caption);
        const auto& process = window->progressBar("pgbStatusProcess");
        const int maximum = static_cast<int>(process.max()), value = static_cast<int>(process.value());
        if (maximum != maximum_) bar.push_back(-maximum);
        if (value != value_) bar.push_back(value);
        maximum_ = maximum;
        value_ = value;
    }

    int maximum_ = -1;
    int value_ = 0;
};

}  // namespace pactest
