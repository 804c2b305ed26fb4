// What a server engine is sent to open a transaction, take the write lock and end it. SQL Server
// is not at hand in the tests: these texts are what its rules are checked against (an
// application lock owned by the transaction is requested only inside an explicit transaction
// that the statements themselves open and end, in autocommit mode). PostgreSQL's road runs for
// real in odbc_postgresql_test.cpp.

#include "platform/db/server_transaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using db::serverTransaction;
using db::SqlTarget;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ServerTransaction, SqlServerTakesItsLocksInsideAnExplicitTransaction) {
    struct Case {
        const char* scope;
        std::vector<std::pair<std::string, std::string>> locks;  // resource, mode, in order
    };
    const Case cases[] = {
        {"", {{"N'addin-write-lock'", "Exclusive"}}},
        {"AAA010101AAA", {{"N'addin-write-lock'", "Shared"}, {"N'addin-write-lock/AAA010101AAA'", "Exclusive"}}},
        {"O'Brien", {{"N'addin-write-lock'", "Shared"}, {"N'addin-write-lock/O''Brien'", "Exclusive"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        const auto t = serverTransaction(SqlTarget::SqlServer, c.scope);
        // Neither the driver's manual-commit mode (implicit transactions) nor its commit.
        EXPECT_FALSE(t.driverEnded);
        ASSERT_EQ(t.begin.size(), c.locks.size() + 1);
        EXPECT_EQ(t.begin.front(), "BEGIN TRANSACTION");
        for (std::size_t i = 0; i < c.locks.size(); ++i) {
            const std::string& lock = t.begin[i + 1];
            EXPECT_TRUE(holds(lock, "EXEC @taken = sp_getapplock @Resource = " + c.locks[i].first + ",")) << lock;
            EXPECT_TRUE(holds(lock, "@LockMode = N'" + c.locks[i].second + "'")) << lock;
            EXPECT_TRUE(holds(lock, "@LockOwner = N'Transaction'")) << lock;
            // The wait is the session's lock time-out: no time-out of its own.
            EXPECT_FALSE(holds(lock, "@LockTimeout")) << lock;
            // Not granted in time, cancelled or a deadlock's victim: busy. Any other negative
            // code is a refused call, raised apart, never as busy.
            const std::string busy = "IF @taken IN (-1, -2, -3) THROW " + std::to_string(db::SqlServerLockNotTaken) + ",";
            EXPECT_TRUE(holds(lock, busy)) << lock;
            EXPECT_TRUE(holds(lock, "IF @taken < 0 THROW " + std::to_string(db::SqlServerLockRefused) + ",")) << lock;
        }
        EXPECT_EQ(t.commit, "COMMIT TRANSACTION");
        // Also when the engine ended the transaction itself (a deadlock's victim).
        EXPECT_EQ(t.rollback, "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    }
    EXPECT_GE(db::SqlServerLockNotTaken, 50000);  // THROW takes user numbers only
    EXPECT_GE(db::SqlServerLockRefused, 50000);
    EXPECT_NE(db::SqlServerLockNotTaken, db::SqlServerLockRefused);
}

TEST(ServerTransaction, PostgreSQLTakesItsAdvisoryLocksFirstInTheDriversTransaction) {
    const auto whole = serverTransaction(SqlTarget::PostgreSQL, "");
    EXPECT_TRUE(whole.driverEnded);
    EXPECT_EQ(whole.begin, std::vector<std::string>{"SELECT pg_advisory_xact_lock(7303101)"});
    EXPECT_TRUE(whole.commit.empty());
    EXPECT_TRUE(whole.rollback.empty());

    const auto scoped = serverTransaction(SqlTarget::PostgreSQL, "AAA010101AAA");
    ASSERT_EQ(scoped.begin.size(), 2u);
    EXPECT_EQ(scoped.begin[0], "SELECT pg_advisory_xact_lock_shared(7303101)");
    EXPECT_TRUE(holds(scoped.begin[1], "SELECT pg_advisory_xact_lock(7303101, ")) << scoped.begin[1];
    // Each scope has a key of its own, the same every time.
    EXPECT_EQ(serverTransaction(SqlTarget::PostgreSQL, "AAA010101AAA").begin[1], scoped.begin[1]);
    EXPECT_NE(serverTransaction(SqlTarget::PostgreSQL, "BBB010101BBB").begin[1], scoped.begin[1]);
}

}  // namespace
