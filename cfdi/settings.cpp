#include "cfdi/settings.h"

#include "cfdi/thread_state.h"
#include "core/data_access.h"

namespace cfdi {

std::string_view settingsTable() { return settingsTable(hostConnection()); }

std::string_view settingsTable(db::Connection* conn) {
    return core::sellaroSettingsTable(conn, hostContext().dataStructureVersion);
}

automation::Variant getParameter(std::string_view key) { return getParameter(key, hostConnection()); }

automation::Variant getParameter(std::string_view key, db::Connection* conn) {
    return core::getParameter(conn, key, settingsTable(conn));
}

std::string parameterText(std::string_view key) { return getParameter(key).textOr(""); }

}  // namespace cfdi
