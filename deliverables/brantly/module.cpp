// The report component's library: its creatable classes and the entry points that register
// and create them.
#include "platform/automation/registry.h"
#include "printing/report/main.h"
#include "printing/report/sum_fields.h"

namespace {

automation::ServerModule& module() {
    static automation::ServerModule m(
        "Brantly", {{"Brantly.Main", "", true, [] { return std::make_shared<report::Main>(); }},
                    {"Brantly.SumFields", "", true, [] { return std::make_shared<report::SumFields>(); }},
                    {"Brantly.SumField", "", true, [] { return std::make_shared<report::SumField>(); }}});
    return m;
}

}  // namespace

ADDIN_SERVER_ENTRY_POINTS(module)
