#pragma once
// How an outermost transaction of a server engine begins, takes the write lock and ends: the
// statements the ODBC layer sends for it, kept apart from the driver calls so that what each
// engine is sent can be read and checked without the engine. Internal to the layer.
//
// Every statement here is one statement: the layer sends one per call on every engine.
//
// PostgreSQL: the driver's manual-commit mode opens the transaction (before the first statement)
// and the driver's commit or rollback (SQLEndTran) ends it; the write lock is an advisory lock of
// the transaction, taken by the first statement.
//
// SQL Server: the driver's manual-commit mode is the engine's implicit-transaction mode, in which
// only some statements (SELECT from a table, INSERT, UPDATE, DELETE, CREATE ...) open a
// transaction, and EXEC and DECLARE are not among them; an application lock owned by the
// transaction may only be requested inside one, so asked as the first statement it would be
// refused. And BEGIN TRANSACTION sent in that mode opens two nested transactions, of which the
// driver's commit would end only the inner one. So on SQL Server the connection stays in
// autocommit mode, and the transaction is an explicit one: BEGIN TRANSACTION first, then the
// application locks owned by it, and at the end COMMIT TRANSACTION or ROLLBACK TRANSACTION,
// which also release the locks. The driver's own commit is never used on that engine.
// sp_getapplock tells by its return code alone whether it granted a lock: the lock is asked
// through the ODBC call escape, whose return code comes back in the first parameter and is
// judged here (judgeLockAnswer).

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/sql_target.h"

namespace db {

// One request of the write lock: the statement and its text arguments, bound in order after the
// return code's parameter when the request answers with a code.
struct LockRequest {
    std::string statement;
    std::vector<std::string> arguments;
    bool answersWithCode = false;
};

struct ServerTransaction {
    // The driver's manual-commit mode opens the transaction, and its commit and rollback end it.
    bool driverEnded = false;
    // Run in order to open it when the driver does not.
    std::vector<std::string> begin;
    // Run in order once the transaction is open: they take the write lock.
    std::vector<LockRequest> locks;
    // Run to end it when the driver does not; the rollback also when the engine has ended it on
    // its own already (a deadlock's victim).
    std::string commit;
    std::string rollback;
};

// The outermost transaction on the engine. The write lock is the lock of the whole database
// when lockScope is empty; else that lock shared and the scope's own lock alone (connection.h).
ServerTransaction serverTransaction(SqlTarget target, std::string_view lockScope);

// The answer of a lock request that answers with a code: granted (0 or 1) returns; not granted
// within the wait, cancelled, or this session chosen to break a deadlock (-1, -2, -3) raises
// Locked (a busy database); any other answer is a request the engine refused, raised as an
// error of its own in the clerk's words, never as busy.
void judgeLockAnswer(int code);

}  // namespace db
