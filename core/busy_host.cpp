#include "core/busy_host.h"

#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"

namespace core {

bool isBusyHost(const std::exception& failure) {
    return automation::failureKind(failure) == automation::FailureKind::DatabaseBusy;
}

void tellingBusyHost(const std::function<void()>& call, std::string_view title) {
    try {
        call();
    } catch (const std::exception& failure) {
        if (!isBusyHost(failure)) throw;
        ui::inform(automation::clerkWords(failure), title);
    }
}

}  // namespace core
