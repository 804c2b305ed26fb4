#pragma once
// `Validate`: the flag `Validated` of the rows selected in a module's list, toggled all together
// or not at all. One transaction of the host connection takes the database's write lock at its
// start, with the database layer's one wait, and everything is read and written under it: the
// module's table and key names too, since finding a name may write it back to engModules, and
// that write must not fail (and be told as a missing name) because another desk is saving. A
// failure leaves every flag as it was and is told once, when the lock has been given back,
// naming the selected rows; a clerk who tries again then toggles each row once.

#include <cstdint>
#include <string_view>

namespace db {
class Connection;
}

namespace core {

// True when the selection was toggled (an empty one toggles nothing and counts): the host is
// then to reload its list. False after a message: nothing was toggled.
bool toggleValidated(db::Connection* conn, std::int32_t moduleId, std::string_view allIds);

}  // namespace core
