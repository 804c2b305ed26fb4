#include "core/busy_host.h"

#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace core {

bool isBusyHost(const std::exception& failure) {
    return automation::failureKind(failure) == automation::FailureKind::DatabaseBusy;
}

bool isHostOutOfReach(const std::exception& failure) {
    if (isBusyHost(failure)) return true;
    const auto* error = dynamic_cast<const automation::AutomationError*>(&failure);
    return error && (error->number() == automation::errors::DatabaseFileFailed ||
                     error->number() == automation::errors::DatabaseDamaged);
}

void tellingHostOutOfReach(const std::function<void()>& call, std::string_view title) {
    try {
        call();
    } catch (const std::exception& failure) {
        if (!isHostOutOfReach(failure)) throw;
        ui::inform(automation::clerkWords(failure), title);
    }
}

}  // namespace core
