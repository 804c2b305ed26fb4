#include "core/thread_state.h"

#include "platform/db/row_reader.h"
#include "platform/automation/error.h"

namespace core {

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

db::Connection* hostConnection() { return threadState().conn.get(); }

db::Connection& requireConnection(db::Connection* conn) {
    if (!conn) db::raiseNoDatabase();
    return *conn;
}

void releaseCfdServerConnection() noexcept {
    auto& slot = threadState().cfdServerConnection;
    try {
        if (slot.connection && slot.connection->isOpen()) slot.connection->close();
    } catch (...) {
        // Closing is best effort: the slot is emptied whatever the close did.
    }
    slot = {};
}

}  // namespace core
