// The Sellaro component library: its entry class and the document model's public classes, and
// what each folder plugs into the tables of the folders below it that reach up to it by name.
#include "cfdi/cls_main.h"
#include "cfdi/loader/operations.h"
#include "cfdi/model/classes.h"
#include "cfdi/model_services.h"
#include "cfdi/pac/sf/operations.h"
#include "cfdi/run/operations.h"
#include "core/component.h"
#include "platform/automation/registry.h"

namespace {

void provideOperations() {
    // The document model reads the host context, the settings and the progress window.
    cfdi::provideModelServices();
    // clsDocuments.Load is the loader's.
    cfdi::loader::provideOperations();
    // The members of clsDocument and the entry class's routines that the run does, and the
    // account service's identifier of a document, which the loader asks for.
    cfdi::run::provideOperations();
    // The entry class's manifest routines, which Solución Factible's client does.
    cfdi::pac::sf::provideOperations();
}

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        core::setComponentName("Sellaro");
        provideOperations();
        // The document model's records are public but made only by their collection's Add.
        return automation::ServerModule(
            "Sellaro", {{"Sellaro.clsMain", "", true, [] { return automation::ObjectRef(cfdi::createClsMain()); }},
                        {"Sellaro.clsDocuments", "", true, &cfdi::model::createDocuments},
                        {"Sellaro.clsDocumentItems", "", true, &cfdi::model::createDocumentItems},
                        {"Sellaro.clsDocumentDiscounts", "", true, &cfdi::model::createDocumentDiscounts},
                        {"Sellaro.clsBankAccounts", "", true, &cfdi::model::createBankAccounts},
                        {"Sellaro.clsDocument", "", false, nullptr},
                        {"Sellaro.clsDocumentItem", "", false, nullptr},
                        {"Sellaro.clsDocumentDiscount", "", false, nullptr},
                        {"Sellaro.clsBankAccount", "", false, nullptr}});
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
