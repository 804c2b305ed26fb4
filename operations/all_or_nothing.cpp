#include "operations/all_or_nothing.h"

#include <string>

#include "core/held_messages.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/ui/message_box.h"

namespace operations {

bool writeAllOrNothing(db::Connection* conn, std::string_view title, const std::function<void(db::Connection&)>& write,
                       std::string_view lead) {
    core::HeldMessages held;
    std::string failure;
    try {
        db::Connection& host = core::requireConnection(conn);
        db::Transaction transaction(host);
        write(host);
        transaction.commit();
    } catch (const std::exception& error) {
        failure = automation::clerkWords(error);
    }
    held.release();
    if (failure.empty()) return true;
    ui::inform(std::string(lead) + failure, title);
    return false;
}

}  // namespace operations
