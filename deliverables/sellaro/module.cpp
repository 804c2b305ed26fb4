// The Sellaro component library: its entry class and the document model's public classes, and
// what each folder plugs into the tables of the folders below it that reach up to it by name.
#include <vector>

#include "cfdi/cls_main.h"
#include "cfdi/loader/loader_services.h"
#include "cfdi/loader/operations.h"
#include "cfdi/model/classes.h"
#include "cfdi/model_services.h"
#include "cfdi/pac/sf/operations.h"
#include "cfdi/run/operations.h"
#include "cfdi/run/status_report.h"
#include "cfdi/status_window.h"
#include "core/component.h"
#include "platform/automation/registry.h"

namespace {

void provideOperations() {
    // The document model reads the host context, the settings and the progress window.
    cfdi::provideModelServices();
    // clsDocuments.Load is the loader's; the loader asks the account service for each
    // document's identifier and writes the progress window's process row.
    cfdi::loader::provideOperations();
    auto& loader = cfdi::loader::loaderServices();
    loader.getDocumentCfdId = [](std::int32_t id) { return cfdi::run::getDocumentCFDID(id); };
    loader.showProcessText = [](std::string_view text) { cfdi::setProcessText(std::string(text)); };
    loader.setProcessMaximum = [](int maximum) { cfdi::setProcessMax(maximum); };
    // The members of clsDocument and the entry class's routines that the run does.
    cfdi::run::provideOperations();
    // The entry class's manifest routines, which Solución Factible's client does.
    cfdi::pac::sf::provideOperations();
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
