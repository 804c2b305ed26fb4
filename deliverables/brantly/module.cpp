// The report component's library: its creatable classes and the entry points that register
// and create them.
#include "core/component.h"
#include "platform/automation/registry.h"
#include "printing/report/main.h"
#include "printing/report/sum_fields.h"

namespace {

automation::ServerModule& module() {
    static automation::ServerModule m = [] {
        // The shared helpers title their messages and log lines with the component's name.
        core::setComponentName("Brantly");
        return automation::ServerModule("Brantly", {{"Brantly.Main", "", true, [] { return std::make_shared<report::Main>(); }},
                    {"Brantly.SumFields", "", true, [] { return std::make_shared<report::SumFields>(); }},
                    {"Brantly.SumField", "", true, [] { return std::make_shared<report::SumField>(); }}});
    }();
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
