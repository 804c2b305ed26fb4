// The label component's library: its creatable class and the entry points that register and
// create it.
#include "platform/automation/registry.h"
#include "printing/labels/main.h"

namespace {

automation::ServerModule& module() {
    static automation::ServerModule m(
        "Tivoran", {{"Tivoran.clsMain", "", true, [] { return std::make_shared<labels::clsMain>(); }}});
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
