#pragma once
// The thread's connection to the CFD server database, where the documents are uploaded and
// the issuing process writes its results.
//
// The server is chosen by the host setting "CFDServerDataSource": empty or missing takes the
// first profile, any other value the second. Each profile is a set of values of the component's
// configuration file (config.h), never of the code:
//   CFDServer1.Provider, CFDServer1.DataSource, CFDServer1.InitialCatalog, CFDServer1.UserID,
//   CFDServer1.Password   (and the same under CFDServer2.)
// The provider defaults to "SQLite", whose data source is the database file. A data source
// written as an ODBC connection text ("Driver=...", "DSN=...") reaches a server engine
// (PostgreSQL, SQL Server) through ODBC instead; the statements stay in the host dialect.
//
// The connection lives in the per-thread state from its first use until an entry-class
// instance of the thread is released (core::releaseCfdServerConnection). An open that failed
// leaves the slot present without a connection: that call tells it once, naming the server, and
// the next call of the CFD road (beginServerCall) tries to open it again.
//
// A connection whose link is gone (the server ended the session, or restarted, or the database
// file was replaced: db::Connection::isBroken) is opened anew whenever it breaks, when it is
// next taken or when the work on it fails for that reason (withCFDServerConnection), up to
// MaxReopensPerCall times in one call. A server that cannot be reached (not opened, or not
// opened again) raises ServerOutOfReach: the run stops there, and what it has not done stays as
// it was.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/automation/error.h"
#include "platform/db/connection.h"

namespace cfd {

inline constexpr int MaxReopensPerCall = 5;

// The CFD server cannot be reached in this call. `told`: the open that failed has shown why
// already (in a box naming the server); otherwise the description says it (the link lost and
// not restored), for the run to show once.
class ServerOutOfReach : public automation::AutomationError {
public:
    ServerOutOfReach(std::string description, bool told);
    bool told() const { return told_; }

private:
    bool told_;
};
const ServerOutOfReach* asServerOutOfReach(const std::exception& failure);

// The profile the setting chooses, as a connection description. The password is only handed
// to the engine.
db::ConnectionDescription cfdServerProfile(db::Connection* hostConn);

// Puts a new connection into the thread's slot. A failure is shown in a box titled
// "Conexión al servidor de CFD" that names the server (never the account or password) and gives
// the engine's reason; the slot stays present but unopened.
void openCFDServerConnection(db::Connection* hostConn);

// A public operation of the CFD road begins: a server that an earlier call could not open is
// tried again at its first use.
void beginServerCall();

// Opens the connection when the slot is empty, or unopened and not yet tried in this call, or
// broken (within the call's reopens); a failure is shown by the opening and not raised (what
// needs the server fails later).
void openCFDServerConnectionWhenNeeded(db::Connection* hostConn);

// The connection for a server statement, opened first when needed (as above). Raises
// ServerOutOfReach when it could not be opened.
db::ConnectionRef cfdServerConnection(db::Connection* hostConn);

// Runs one piece of work that needs the server on the connection (opened first when needed).
// When it fails because the link is gone, or ends on a link found gone (its work went with it),
// the connection is opened anew and the work runs again; any other failure reaches the caller,
// and a link that cannot be restored within the call's reopens raises ServerOutOfReach. The
// work must be safe to run again: what it left on the server went with the broken session.
void withCFDServerConnection(db::Connection* hostConn, const std::function<void(db::Connection& server)>& work);

// Runs work that needs the server for a caller that can go on without it (an issued document
// printed from the host's data): a server that cannot be reached is told once, in the box that
// names it, with `goingOn` (what the caller does instead) added, and is not raised. Whether the
// work ran to its end; any other failure of the work reaches the caller.
bool unlessServerOutOfReach(const std::string& goingOn, const std::function<void()>& work);

// The company's identifier on the CFD server (the host setting "BusinessEntityID"); 0 when the
// company is not registered there, and then nothing may be uploaded or pulled back: the rows
// of company 0 would be shared by every unregistered company.
std::int32_t businessEntityId(db::Connection* hostConn);
// Tells the user so, in a box titled "Facturación electrónica".
void reportCompanyNotRegistered();

// Asks the issuing process to handle the queued documents at once.
void requestImmediateProcessing(db::Connection& server);

}  // namespace cfd
