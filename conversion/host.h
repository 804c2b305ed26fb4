#pragma once
// What a conversion takes from the entry class and its thread, and what it hands back.

#include <cstdint>
#include <functional>
#include <string>

namespace db {
class Connection;
}

namespace conversion {

struct Host {
    db::Connection& conn;           // the host's connection (the thread's Conn)
    std::string allIds;             // the selection as the host gave it
    std::int32_t moduleId = 0;      // the list the selection comes from
    // Asks the host to show a document just created (OpenDocument on its main form); raises
    // when the host cannot.
    std::function<void(const std::string& kind, std::int32_t id)> openDocument;
    bool refreshGrid = false;       // set when a run went through
};

}  // namespace conversion
