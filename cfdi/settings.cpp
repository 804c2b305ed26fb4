#include "cfdi/settings.h"

#include "cfdi/thread_state.h"
#include "core/data_access.h"

namespace cfdi {

std::string_view settingsTable() {
    // A host that has not told its layout is taken for the newer one, as the document tables are.
    return isOlderLayout() ? "engParameters" : "engParameter";
}

automation::Variant getParameter(std::string_view key) { return getParameter(key, hostConnection()); }

automation::Variant getParameter(std::string_view key, db::Connection* conn) {
    return core::getParameter(conn, key, settingsTable());
}

std::string parameterText(std::string_view key) { return getParameter(key).textOr(""); }

}  // namespace cfdi
