#pragma once
// The driver's --gui mode: the desktop presenter for the process, its windows driven as the
// scripted mode drives its forms. Each window's --fill and --press steps go in through its real
// widgets when it appears (a picture after each fill with --screenshots), boxes are answered from
// the --answer queue by their buttons, a modal window the steps leave open waits on its timers
// (made due at once on a manual clock) and is then closed through its close box, and every box
// and window is printed as the scripted mode prints it. With --interactive as well, time is the
// real clock's, and what the queue and the steps leave is left to the person at the display.

#include <memory>
#include <ostream>

#include "tools/addin/options.h"

namespace addin {

class GuiSession {
public:
    // Installs the presenter; throws std::runtime_error without a display.
    GuiSession(const Options& options, std::ostream& out);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // After the call, as the host's own event loop would: the windows left open do what their
    // steps say; with --interactive the person works with them until the last one closes.
    void finish();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace addin
