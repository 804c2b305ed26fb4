// The label component's library: its creatable class and the entry points that register and
// create it.
#include "core/component.h"
#include "platform/automation/registry.h"
#include "printing/labels/main.h"

namespace {

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        // The shared helpers title their messages and log lines with the component's name.
        core::setComponentName("Tivoran");
        return automation::ServerModule(
            "Tivoran", {{"Tivoran.clsMain", "", true, [] { return std::make_shared<labels::clsMain>(); }}});
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
