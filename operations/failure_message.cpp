#include "operations/failure_message.h"

#include "platform/automation/error.h"
#include "platform/ui/message_box.h"

namespace operations {

void reportingFailure(std::string_view title, const std::function<void()>& run) {
    try {
        run();
    } catch (const automation::AutomationError& failure) {
        ui::inform(failure.description(), title);
    } catch (const std::exception& failure) {
        ui::inform(failure.what(), title);
    }
}

}  // namespace operations
