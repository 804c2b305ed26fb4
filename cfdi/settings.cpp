#include "cfdi/settings.h"

#include "cfdi/thread_state.h"
#include "core/data_access.h"

namespace cfdi {

std::string_view settingsTable() {
    // Only an explicit newer layout reads engParameter; 0 (not told) reads the older table.
    return hostContext().dataStructureVersion == NewerLayout ? "engParameter" : "engParameters";
}

automation::Variant getParameter(std::string_view key) { return getParameter(key, hostConnection()); }

automation::Variant getParameter(std::string_view key, db::Connection* conn) {
    return core::getParameter(conn, key, settingsTable());
}

std::string parameterText(std::string_view key) { return getParameter(key).textOr(""); }

}  // namespace cfdi
