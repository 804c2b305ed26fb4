#include "platform/db/server_transaction.h"

#include <cstdint>

#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace db {

namespace {

// The lock is named within the database the session uses; every transaction that writes takes
// it first.
constexpr const char* WholeDatabase = "addin-write-lock";
constexpr std::int32_t PostgreSQLLockKey = 7303101;

// The return code, then @Resource, @LockMode and @LockOwner. The wait is the session's lock
// time-out: no @LockTimeout of its own.
LockRequest sqlServerLock(std::string resource, const char* mode) {
    return {"{? = call sp_getapplock(?, ?, ?)}", {std::move(resource), mode, "Transaction"}, true};
}

// FNV-1a of the scope's name: the second number of its advisory lock.
std::int32_t scopeKey(std::string_view scope) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : scope) hash = (hash ^ c) * 16777619u;
    return static_cast<std::int32_t>(hash);
}

}  // namespace

ServerTransaction serverTransaction(SqlTarget target, std::string_view lockScope) {
    ServerTransaction t;
    if (target == SqlTarget::SqlServer) {
        t.begin.push_back("BEGIN TRANSACTION");
        if (lockScope.empty()) {
            t.locks.push_back(sqlServerLock(WholeDatabase, "Exclusive"));
        } else {
            t.locks.push_back(sqlServerLock(WholeDatabase, "Shared"));
            t.locks.push_back(sqlServerLock(std::string(WholeDatabase) + "/" + std::string(lockScope), "Exclusive"));
        }
        t.commit = "COMMIT TRANSACTION";
        t.rollback = "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
        return t;
    }
    t.driverEnded = true;
    const std::string key = std::to_string(PostgreSQLLockKey);
    if (lockScope.empty()) {
        t.locks.push_back({"SELECT pg_advisory_xact_lock(" + key + ")", {}, false});
    } else {
        t.locks.push_back({"SELECT pg_advisory_xact_lock_shared(" + key + ")", {}, false});
        // The two-number keys are apart from the one-number key of the whole database.
        t.locks.push_back(
            {"SELECT pg_advisory_xact_lock(" + key + ", " + std::to_string(scopeKey(lockScope)) + ")", {}, false});
    }
    return t;
}

void judgeLockAnswer(int code) {
    if (code >= 0) return;
    // The engine's text would be in English; the code is all it says.
    if (code == -1 || code == -2 || code == -3)
        automation::raise(errors::Locked, "The write lock was not granted within the wait (sp_getapplock answered " +
                                              std::to_string(code) + ").");
    automation::raise(errors::DatabaseError,
                      "El servidor de la base de datos rechazó la petición de exclusividad para escribir (respuesta " +
                          std::to_string(code) +
                          "), así que no se guardó nada. Avise al administrador del servidor.");
}

}  // namespace db
