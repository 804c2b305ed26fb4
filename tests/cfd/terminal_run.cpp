#include "tests/cfd/terminal_run.h"

#include "tests/support/terminal_session.h"

namespace cfdtest {

TerminalRun runOnTerminal(const std::vector<std::string>& arguments,
                          const std::function<void(const std::string& shown)>& whileBoxWaits) {
    driver_support::TerminalSession session(arguments);
    // An OK box's prompt: "Enter: " and the button's caption, then " > ".
    while (session.waitFor("Enter: ") && session.waitFor(" > ")) {
        whileBoxWaits(session.shown());
        session.type("");
    }
    TerminalRun run;
    run.status = session.finish();
    run.out = session.shown();
    return run;
}

}  // namespace cfdtest
