#include "cfd/server_connection.h"

#include <optional>
#include <string>

#include "cfd/call_memo.h"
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
// a call, and a new attempt at the next. A broken connection is opened anew a bounded number of
// times a call.
thread_local bool openTriedInThisCall = false;
thread_local int reopensInThisCall = 0;
// Why the link lost in this call could not be restored, while no open has been told of it.
thread_local std::string lostLinkInThisCall;

// What the caller does without the server, added to the box that tells it cannot be reached
// (unlessServerOutOfReach); none otherwise.
thread_local const std::string* goingOnWithout = nullptr;

constexpr const char* ConnectionTitle = "Conexión al servidor de CFD";

// A box about the server out of reach, with what the caller does instead.
void tellOutOfReach(const std::string& text) {
    ui::inform(goingOnWithout ? text + " " + *goingOnWithout : text, ConnectionTitle);
}

bool isOpen(const core::ThreadState::CfdServerConnection& slot) { return slot.connection && slot.connection->isOpen(); }

// A connection that was open and is no more: broken, or closed under the call (a link that
// dropped as a commit was asked for).
bool linkGone(const core::ThreadState::CfdServerConnection& slot) {
    return slot.connection && (!slot.connection->isOpen() || slot.connection->isBroken());
}

// Where the server is, as the message names it.
std::string serverShown(const db::ConnectionDescription& profile) {
    const std::string shown = profile.shown();
    return shown.empty() ? "(sin servidor configurado)" : shown;
}

// Why the server could not be opened, and what the clerk can do about it.
struct NotOpened {
    std::string reason;
    std::string advice = "Revise la conexión y vuelva a intentarlo";
};

std::string notOpenedText(const db::ConnectionDescription& profile, const NotOpened& failure) {
    return "No se pudo conectar con el servidor de facturación electrónica " + serverShown(profile) + ": " +
           failure.reason + ". " + failure.advice + "; los documentos quedan como estaban.";
}

// Puts a new connection into the slot; the reason it could not, never naming the password.
std::optional<NotOpened> openSlot(const db::ConnectionDescription& profile) {
    auto& slot = core::threadState().cfdServerConnection;
    openTriedInThisCall = true;
    slot.present = true;
    slot.connection.reset();
    try {
        if (linkDroppedInThisCall())
            automation::raise(db::errors::CannotOpen, "could not connect to the server");
        slot.connection = db::Connection::open(profile);
        return std::nullopt;
    } catch (const std::exception& failure) {
        const std::string words = automation::withoutSecret(clerkWords(failure), profile.password);
        // The message names the server already: the reason alone.
        switch (automation::failureKind(failure)) {
        case automation::FailureKind::DatabaseUnreachable:
            return NotOpened{"no existe, no se puede leer o no aceptó la conexión"};
        case automation::FailureKind::DatabaseLoginRefused:
            return NotOpened{"no aceptó el usuario ni la contraseña",
                             "Revise el usuario y la contraseña del servidor de CFD en la configuración del componente "
                             "y vuelva a intentarlo"};
        default: return NotOpened{words};
        }
    }
}

// A new connection in place of a broken one, within the call's reopens. Raises
// ServerOutOfReach when it cannot be had.
void reopenBroken(db::Connection* hostConn) {
    auto& slot = core::threadState().cfdServerConnection;
    const db::ConnectionDescription profile = cfdServerProfile(hostConn);
    std::string reason = "se perdió más de " + std::to_string(MaxReopensPerCall) + " veces en esta operación";
    if (reopensInThisCall < MaxReopensPerCall) {
        ++reopensInThisCall;
        if (slot.connection) slot.connection->close();  // what the broken session held is gone with it
        const auto failure = openSlot(profile);
        if (!failure) {
            lostLinkInThisCall.clear();
            return;
        }
        reason = failure->reason;
    }
    lostLinkInThisCall = "Se perdió la conexión con el servidor de facturación electrónica " + serverShown(profile) +
                         " y no se pudo restablecer: " + reason + ".";
    throw ServerOutOfReach(lostLinkInThisCall, false);
}

}  // namespace

ServerOutOfReach::ServerOutOfReach(std::string description, bool told)
    : automation::AutomationError(db::errors::ObjectClosed, std::move(description)), told_(told) {}

const ServerOutOfReach* asServerOutOfReach(const std::exception& failure) {
    return dynamic_cast<const ServerOutOfReach*>(&failure);
}

void beginServerCall() {
    openTriedInThisCall = false;
    reopensInThisCall = 0;
    lostLinkInThisCall.clear();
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
    const db::ConnectionDescription profile = cfdServerProfile(hostConn);
    if (const auto failure = openSlot(profile)) tellOutOfReach(notOpenedText(profile, *failure));
}

void openCFDServerConnectionWhenNeeded(db::Connection* hostConn) {
    const auto& slot = core::threadState().cfdServerConnection;
    // A server that could not be opened by an earlier call is tried again: it may have been down
    // for a moment.
    if (!slot.present || (!slot.connection && !openTriedInThisCall)) {
        openCFDServerConnection(hostConn);
    } else if (linkGone(slot)) {
        try {
            reopenBroken(hostConn);
        } catch (const ServerOutOfReach& failure) {
            tellOutOfReach(failure.description());
            lostLinkInThisCall.clear();  // told
        }
    }
}

db::ConnectionRef cfdServerConnection(db::Connection* hostConn) {
    const auto& slot = core::threadState().cfdServerConnection;
    if (!slot.present || (!slot.connection && !openTriedInThisCall))
        openCFDServerConnection(hostConn);
    else if (linkGone(slot))
        reopenBroken(hostConn);
    if (isOpen(slot)) return slot.connection;
    // A link lost and not restored has not been told by any box: whoever stops on it tells it.
    if (!lostLinkInThisCall.empty()) throw ServerOutOfReach(lostLinkInThisCall, false);
    throw ServerOutOfReach(notOpenedText(cfdServerProfile(hostConn), {"no se pudo abrir la conexión"}), true);
}

void withCFDServerConnection(db::Connection* hostConn, const std::function<void(db::Connection& server)>& work) {
    for (;;) {
        const db::ConnectionRef server = cfdServerConnection(hostConn);
        try {
            work(*server);
        } catch (const ServerOutOfReach&) {
            throw;
        } catch (const std::exception&) {
            if (server->isOpen() && !server->isBroken()) throw;
            reopenBroken(hostConn);
            continue;
        }
        // A database file replaced while the work ran took the work with it.
        if (!server->isBroken()) return;
        reopenBroken(hostConn);
    }
}

bool unlessServerOutOfReach(const std::string& goingOn, const std::function<void()>& work) {
    struct Restore {
        const std::string* before;
        ~Restore() { goingOnWithout = before; }
    } restore{goingOnWithout};
    goingOnWithout = &goingOn;
    try {
        work();
        return true;
    } catch (const ServerOutOfReach& failure) {
        if (!failure.told()) tellOutOfReach(failure.description());
        return false;
    }
}

std::int32_t businessEntityId(db::Connection* hostConn) {
    return wholeNumber(remembered("setting/BusinessEntityID",
                                  [&] { return core::getParameter(hostConn, "BusinessEntityID"); }));
}

void reportCompanyNotRegistered() {
    ui::inform("Falta dar de alta la empresa en el servidor de facturación electrónica", "Facturación electrónica");
}

void requestImmediateProcessing(db::Connection& server) {
    server.execute("UPDATE engParameter SET Value = 1 WHERE [Key] = 'CFDForceProcess'");
}

}  // namespace cfd
