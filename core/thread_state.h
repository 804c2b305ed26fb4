#pragma once
// The per-thread state of the component: one copy per thread, shared by every entry-class
// instance created on it, and kept while the component stays loaded (releasing an instance
// does not clear it). Every operation and helper running on the thread reads it here.

#include <string>

#include "platform/db/connection.h"

namespace core {

struct ThreadState {
    // The host's connection to its own database (`Conn`). The component never opens, closes or
    // releases it; it only keeps a reference.
    db::ConnectionRef conn;
    // The selection as the host gave it (`AllIDs`), unchecked: see selection.h.
    std::string allIds;
    // The host's product and version text (`SoftwareVersion`).
    std::string softwareVersion;

    // The connection to the CFD server database, from its first use until an entry-class
    // instance of the thread is released. `present` stays true after a failed open, with no
    // connection: the users of the same call do not open it again; the next call of the CFD
    // road does (cfd/server_connection.h).
    struct CfdServerConnection {
        bool present = false;
        db::ConnectionRef connection;
    } cfdServerConnection;

    // The host database password once read from "DBPwd.ini", or NoPasswordMarker when the file
    // was absent; empty before the first read.
    std::string dbPasswordCache;
};

inline constexpr const char* NoPasswordMarker = "NOPASSWORD";

ThreadState& threadState();

// The thread's host connection; null when the host gave none. The helpers take it as a
// pointer and fail (each in its own way) on a null one, as they fail on any database error.
db::Connection* hostConnection();

// The connection, or the runtime's "Object variable not set" error (db::raiseNoDatabase) for a null one.
db::Connection& requireConnection(db::Connection* conn);

// Closes and empties the thread's CFD server connection; never throws.
void releaseCfdServerConnection() noexcept;

}  // namespace core
