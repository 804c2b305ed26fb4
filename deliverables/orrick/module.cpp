// The Orrick component library: its creatable classes, and the operations each folder of Orrick
// plugs into the entry class, which lives in core below them and reaches them by member name.
#include "cfd/files/operations.h"
#include "cfd/operations.h"
#include "conversion/operations.h"
#include "core/cls_main.h"
#include "core/component.h"
#include "operations/operations.h"
#include "platform/automation/registry.h"

namespace {

void provideOperations() {
    conversion::provideOperations();
    cfd::provideOperations();
    cfd::files::provideOperations();
    operations::provideOperations();
}

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        core::setComponentName("Orrick");
        provideOperations();
        return automation::ServerModule(
            "Orrick", {{"Orrick.clsMain", "", true, [] { return automation::ObjectRef(core::createClsMain()); }},
                       {"Orrick.clsProducts", "", true, &operations::createClsProducts},
                       {"Orrick.clsDocuments", "", true, &operations::createClsDocuments},
                       {"Orrick.clsDocumentItems", "", true, &operations::createClsDocumentItems}});
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
