#include "cfdi/thread_state.h"

namespace cfdi {

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

HostContext& hostContext() { return threadState().host; }

ServiceAccount& serviceAccount() { return threadState().account; }

db::Connection* hostConnection() { return threadState().host.conn.get(); }

bool isOlderLayout() { return threadState().host.dataStructureVersion == OlderLayout; }

}  // namespace cfdi
