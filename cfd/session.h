#pragma once
// What the CFD operations take from the entry class and its thread.

#include <cstdint>
#include <string>

#include "platform/db/connection.h"

namespace cfd {

struct Session {
    db::Connection* conn = nullptr;  // the host's connection (Conn); null when the host gave none
    std::int32_t moduleId = 0;       // the list the selection comes from
    std::string allIds;              // the selection as the host gave it (unchecked)
    std::string softwareVersion;     // the host's product and version text
};

}  // namespace cfd
