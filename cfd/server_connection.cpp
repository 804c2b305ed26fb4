#include "cfd/server_connection.h"

#include <string>

#include "cfd/commit_fault_point.h"
#include "cfd/values.h"
#include "core/component.h"
#include "core/data_access.h"
#include "core/thread_state.h"
#include "platform/automation/clerk_words.h"
#include "platform/automation/error.h"
#include "platform/config/config.h"
#include "platform/db/errors.h"
#include "platform/ui/message_box.h"

namespace cfd {

namespace {

// Whether the current call has tried to open the server already: one attempt (and one message)
// a call, and a new attempt at the next. Likewise one new connection a call for a broken one.
thread_local bool openTriedInThisCall = false;
thread_local bool reopenedInThisCall = false;

bool isOpen(const core::ThreadState::CfdServerConnection& slot) { return slot.connection && slot.connection->isOpen(); }

// A new connection in place of a broken one, once a call; true when it opened.
bool reopenBroken(db::Connection* hostConn) {
    if (reopenedInThisCall) return false;
    reopenedInThisCall = true;
    auto& slot = core::threadState().cfdServerConnection;
    if (slot.connection) slot.connection->close();  // what the broken session held is gone with it
    openCFDServerConnection(hostConn);
    return isOpen(slot);
}

}  // namespace

void beginServerCall() {
    openTriedInThisCall = false;
    reopenedInThisCall = false;
    forgetDroppedLink();
}

db::ConnectionDescription cfdServerProfile(db::Connection* hostConn) {
    const bool secondProfile = !core::getParameter(hostConn, "CFDServerDataSource").textOr("").empty();
    const std::string prefix = secondProfile ? "CFDServer2." : "CFDServer1.";
    const std::string& component = core::componentName();
    db::ConnectionDescription profile;
    profile.provider = config::get(component, prefix + "Provider", "SQLite");
    profile.dataSource = config::get(component, prefix + "DataSource");
    profile.initialCatalog = config::get(component, prefix + "InitialCatalog");
    profile.userId = config::get(component, prefix + "UserID");
    profile.password = config::get(component, prefix + "Password");
    return profile;
}

void openCFDServerConnection(db::Connection* hostConn) {
    auto& slot = core::threadState().cfdServerConnection;
    openTriedInThisCall = true;
    slot.present = true;
    slot.connection.reset();
    try {
        if (linkDroppedInThisCall())
            automation::raise(db::errors::DatabaseError, "could not connect to the server");
        slot.connection = db::Connection::open(cfdServerProfile(hostConn));
    } catch (const std::exception& failure) {
        ui::inform(clerkWords(failure), "Conexión al servidor de CFD");
    }
}

void openCFDServerConnectionWhenNeeded(db::Connection* hostConn) {
    const auto& slot = core::threadState().cfdServerConnection;
    // A server that could not be opened by an earlier call is tried again: it may have been down
    // for a moment.
    if (!slot.present || (!isOpen(slot) && !openTriedInThisCall))
        openCFDServerConnection(hostConn);
    else if (isOpen(slot) && slot.connection->isBroken())
        reopenBroken(hostConn);
}

db::ConnectionRef cfdServerConnection(db::Connection* hostConn) {
    openCFDServerConnectionWhenNeeded(hostConn);
    return openedCFDServerConnection();
}

db::ConnectionRef openedCFDServerConnection() {
    const auto& slot = core::threadState().cfdServerConnection;
    if (!slot.present)
        automation::raise(automation::errors::ObjectNotSet, "Object variable or With block variable not set");
    if (!isOpen(slot))
        automation::raise(db::errors::ObjectClosed, "Operation is not allowed when the object is closed.");
    return slot.connection;
}

void withCFDServerConnection(db::Connection* hostConn, const std::function<void(db::Connection& server)>& work) {
    for (;;) {
        const db::ConnectionRef server = cfdServerConnection(hostConn);
        try {
            work(*server);
            return;
        } catch (const std::exception&) {
            if (!server->isBroken() || !reopenBroken(hostConn)) throw;
        }
    }
}

std::int32_t businessEntityId(db::Connection* hostConn) {
    return wholeNumber(core::getParameter(hostConn, "BusinessEntityID"));
}

void reportCompanyNotRegistered() {
    ui::inform("Falta dar de alta la empresa en el servidor de facturación electrónica", "Facturación electrónica");
}

void requestImmediateProcessing(db::Connection& server) {
    server.execute("UPDATE engParameter SET Value = 1 WHERE [Key] = 'CFDForceProcess'");
}

}  // namespace cfd
