// The Orrick component library: its one creatable class and the operations of the folders
// whose work the entry class reaches by member name.
#include "core/cls_main.h"
#include "core/component.h"
#include "core/operations.h"
#include "platform/automation/registry.h"

namespace {

// Each folder that implements members of clsMain plugs its operations in here, e.g.
//   conversion::provideOperations();
// Until a folder is built, its members raise "La operación <name> no está disponible".
void provideOperations() {}

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        core::setComponentName("Orrick");
        provideOperations();
        return automation::ServerModule(
            "Orrick", {{"Orrick.clsMain", "", true, [] { return automation::ObjectRef(core::createClsMain()); }}});
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
