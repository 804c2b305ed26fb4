#include "conversion/operations.h"

#include "conversion/conversions.h"
#include "conversion/invoice_run.h"
#include "core/cls_main.h"
#include "core/component.h"
#include "core/operations.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"

namespace conversion {

namespace {

using automation::Variant;

// Runs a conversion on the instance's context and the thread's connection, and hands
// RefreshGrid back to the instance. Without a connection nothing can be read: the message says
// so, as any failed read of the module check would.
template <class Fn>
Variant runOn(core::ClsMain& self, Fn&& conversion) {
    db::Connection* conn = core::hostConnection();
    if (!conn) {
        try {
            core::requireConnection(conn);
        } catch (const std::exception& failure) {
            ui::inform(clerkWords(failure), core::componentName());
        }
        return {};
    }
    Host host{*conn, core::threadState().allIds, self.moduleId(),
              [&self](const std::string& kind, std::int32_t id) { self.openDocument(kind, id); }};
    conversion(host);
    if (host.refreshGrid) self.setRefreshGrid(true);
    return {};
}

void provide(const char* member, void (*conversion)(Host&)) {
    core::provideOperation(member, [conversion](core::ClsMain& self, automation::Args&) { return runOn(self, conversion); });
}

}  // namespace

void provideOperations() {
    provide("ConvertClOrdersToInvoice", &convertClOrdersToInvoice);
    provide("ConvertClDeliveriesToInvoice", &convertClDeliveriesToInvoice);
    provide("ConvertSupDeliveriesToInvoice", &convertSupDeliveriesToInvoice);
    provide("ConvertClPaymentsToInvoice", &convertClPaymentsToInvoice);
    core::provideOperation("CreateInvoiceBasedOnPayment", [](core::ClsMain& self, automation::Args& args) {
        const std::int32_t bankOperationId = args.longValue(0);
        return runOn(self, [bankOperationId](Host& host) { createInvoiceBasedOnPayment(host, bankOperationId); });
    });
}

}  // namespace conversion
