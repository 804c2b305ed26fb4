// The Sellaro component library: its entry class, the document model's public classes, and
// the routines of the folders whose work the entry class and the model reach by name.
#include <vector>

#include "cfdi/cls_main.h"
#include "cfdi/model/classes.h"
#include "cfdi/model_services.h"
#include "core/component.h"
#include "platform/automation/registry.h"

#ifdef SELLARO_WITH_CFDI_LOADER
#include "cfdi/loader/operations.h"
#endif
#ifdef SELLARO_WITH_CFDI_PAC_MYSUITE
#include "deliverables/sellaro/mysuite_environment.h"
#endif
#ifdef SELLARO_WITH_CFDI_PAC_SF
#include "cfdi/pac/sf/operations.h"
#endif
#ifdef SELLARO_WITH_CFDI_RUN
#include "cfdi/run/operations.h"
#endif

namespace {

// The entry folder's services first: the later folders build on them. Routines whose folder
// is not part of the build raise "La operación <name> no está disponible".
void provideOperations() {
    cfdi::provideModelServices();
#ifdef SELLARO_WITH_CFDI_PAC_MYSUITE
    sellaro::provideMySuiteEnvironment();
#endif
#ifdef SELLARO_WITH_CFDI_LOADER
    cfdi::loader::provideOperations();
#endif
#ifdef SELLARO_WITH_CFDI_PAC_SF
    cfdi::pac::sf::provideOperations();
#endif
#ifdef SELLARO_WITH_CFDI_RUN
    cfdi::run::provideOperations();
#endif
}

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        core::setComponentName("Sellaro");
        provideOperations();
        std::vector<automation::ClassEntry> classes{
            {"Sellaro.clsMain", "", true, [] { return automation::ObjectRef(cfdi::createClsMain()); }}};
        for (auto& entry : cfdi::model::modelClassEntries()) classes.push_back(std::move(entry));
        return automation::ServerModule("Sellaro", std::move(classes));
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
