#include "cfdi/thread_state.h"

namespace cfdi {

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

HostContext& hostContext() { return threadState().host; }

ServiceAccount& serviceAccount() { return threadState().account; }

const std::string& accountRfc() {
    const ThreadState& state = threadState();
    return state.account.rfc.empty() ? state.host.rfc : state.account.rfc;
}

db::Connection* hostConnection() { return threadState().host.conn.get(); }

bool isOlderLayout() { return threadState().host.dataStructureVersion == OlderLayout; }

}  // namespace cfdi
