#include "platform/db/server_transaction.h"

#include <cstdint>

namespace db {

namespace {

// The lock is named within the database the session uses; every transaction that writes takes
// it first.
constexpr const char* WholeDatabase = "addin-write-lock";
constexpr std::int32_t PostgreSQLLockKey = 7303101;

std::string nationalText(std::string text) {
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
    return "N'" + text + "'";
}

// sp_getapplock tells by its return code alone whether it granted the lock (0 or 1), ran out of
// time (-1), was cancelled (-2), or chose this session to break a deadlock (-3); -999 is a call
// it refused. Its wait is the session's lock time-out. The code is raised, so that the
// transaction never goes on without the lock.
std::string sqlServerLock(const std::string& resource, const char* mode) {
    return "DECLARE @taken int; EXEC @taken = sp_getapplock @Resource = " + nationalText(resource) +
           ", @LockMode = N'" + mode +
           "', @LockOwner = N'Transaction'; IF @taken IN (-1, -2, -3) THROW " + std::to_string(SqlServerLockNotTaken) +
           ", N'Lock request time out period exceeded.', 1; IF @taken < 0 THROW " +
           std::to_string(SqlServerLockRefused) + ", N'The write lock could not be requested.', 1;";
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
            t.begin.push_back(sqlServerLock(WholeDatabase, "Exclusive"));
        } else {
            t.begin.push_back(sqlServerLock(WholeDatabase, "Shared"));
            t.begin.push_back(sqlServerLock(std::string(WholeDatabase) + "/" + std::string(lockScope), "Exclusive"));
        }
        t.commit = "COMMIT TRANSACTION";
        t.rollback = "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
        return t;
    }
    t.driverEnded = true;
    const std::string key = std::to_string(PostgreSQLLockKey);
    if (lockScope.empty()) {
        t.begin.push_back("SELECT pg_advisory_xact_lock(" + key + ")");
    } else {
        t.begin.push_back("SELECT pg_advisory_xact_lock_shared(" + key + ")");
        // The two-number keys are apart from the one-number key of the whole database.
        t.begin.push_back("SELECT pg_advisory_xact_lock(" + key + ", " + std::to_string(scopeKey(lockScope)) + ")");
    }
    return t;
}

}  // namespace db
