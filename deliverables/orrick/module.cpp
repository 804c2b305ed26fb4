// The Orrick component library: its one creatable class and the operations of the folders
// whose work the entry class reaches by member name.
#include "core/cls_main.h"
#include "core/component.h"
#include "core/operations.h"
#include "platform/automation/registry.h"

#ifdef ORRICK_WITH_CONVERSION
#include "conversion/operations.h"
#endif
#ifdef ORRICK_WITH_CFD
#include "cfd/operations.h"
#endif
#ifdef ORRICK_WITH_CFD_FILES
#include "cfd/files/operations.h"
#endif
#ifdef ORRICK_WITH_OPERATIONS
#include "operations/operations.h"
#endif

namespace {

// Members whose folder is not part of the build raise "La operación <name> no está disponible".
void provideOperations() {
#ifdef ORRICK_WITH_CONVERSION
    conversion::provideOperations();
#endif
#ifdef ORRICK_WITH_CFD
    cfd::provideOperations();
#endif
#ifdef ORRICK_WITH_CFD_FILES
    cfd::files::provideOperations();
#endif
#ifdef ORRICK_WITH_OPERATIONS
    operations::provideOperations();
#endif
}

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        core::setComponentName("Orrick");
        provideOperations();
        return automation::ServerModule(
            "Orrick", {{"Orrick.clsMain", "", true, [] { return automation::ObjectRef(core::createClsMain()); }},
#ifdef ORRICK_WITH_OPERATIONS
                       {"Orrick.clsProducts", "", true, &operations::createClsProducts},
                       {"Orrick.clsDocuments", "", true, &operations::createClsDocuments},
                       {"Orrick.clsDocumentItems", "", true, &operations::createClsDocumentItems},
#endif
                      });
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
