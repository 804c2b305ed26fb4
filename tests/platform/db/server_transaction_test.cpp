// What a server engine is sent to open a transaction, take the write lock and end it, and how a
// lock's answer is judged. The statements go through the layer against a driver that answers as
// SQL Server in odbc_sqlserver_test.cpp; PostgreSQL's road runs for real in
// odbc_postgresql_test.cpp.

#include "platform/db/server_transaction.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace {

using db::serverTransaction;
using db::SqlTarget;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ServerTransaction, SqlServerTakesItsLocksInsideAnExplicitTransactionOneStatementEach) {
    struct Case {
        const char* scope;
        std::vector<std::pair<std::string, std::string>> locks;  // resource, mode, in order
    };
    const Case cases[] = {
        {"", {{"addin-write-lock", "Exclusive"}}},
        {"AAA010101AAA", {{"addin-write-lock", "Shared"}, {"addin-write-lock/AAA010101AAA", "Exclusive"}}},
        {"O'Brien; DROP", {{"addin-write-lock", "Shared"}, {"addin-write-lock/O'Brien; DROP", "Exclusive"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        const auto t = serverTransaction(SqlTarget::SqlServer, c.scope);
        // Neither the driver's manual-commit mode (implicit transactions) nor its commit.
        EXPECT_FALSE(t.driverEnded);
        EXPECT_EQ(t.begin, std::vector<std::string>{"BEGIN TRANSACTION"});
        ASSERT_EQ(t.locks.size(), c.locks.size());
        for (std::size_t i = 0; i < c.locks.size(); ++i) {
            const db::LockRequest& lock = t.locks[i];
            // One call; the resource is an argument, never part of the text. The wait is the
            // session's lock time-out: no time-out of its own.
            EXPECT_EQ(lock.statement, "{? = call sp_getapplock(?, ?, ?)}");
            EXPECT_EQ(lock.arguments, (std::vector<std::string>{c.locks[i].first, c.locks[i].second, "Transaction"}));
            EXPECT_TRUE(lock.answersWithCode);
        }
        EXPECT_EQ(t.commit, "COMMIT TRANSACTION");
        // Also when the engine ended the transaction itself (a deadlock's victim).
        EXPECT_EQ(t.rollback, "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
        for (const std::string& text : {t.begin.front(), t.commit, t.rollback}) EXPECT_FALSE(holds(text, ";")) << text;
    }
}

// Granted goes on; not granted in time, cancelled or a deadlock's victim is a busy database;
// any other answer is a refused request, told in Spanish and never as busy.
TEST(ServerTransaction, LockAnswersAreJudgedByTheirCode) {
    for (const int granted : {0, 1}) EXPECT_NO_THROW(db::judgeLockAnswer(granted)) << granted;
    for (const int busy : {-1, -2, -3}) {
        try {
            db::judgeLockAnswer(busy);
            ADD_FAILURE() << busy;
        } catch (const automation::AutomationError& e) {
            EXPECT_EQ(e.number(), db::errors::Locked) << busy;
        }
    }
    try {
        db::judgeLockAnswer(-999);
        ADD_FAILURE();
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.number(), db::errors::DatabaseError);
        EXPECT_EQ(automation::clerkWords(e),
                  "El servidor de la base de datos rechazó la petición de exclusividad para escribir (respuesta -999), "
                  "así que no se guardó nada. Avise al administrador del servidor.");
    }
}

TEST(ServerTransaction, PostgreSQLTakesItsAdvisoryLocksFirstInTheDriversTransaction) {
    const auto whole = serverTransaction(SqlTarget::PostgreSQL, "");
    EXPECT_TRUE(whole.driverEnded);
    EXPECT_TRUE(whole.begin.empty());
    ASSERT_EQ(whole.locks.size(), 1u);
    EXPECT_EQ(whole.locks[0].statement, "SELECT pg_advisory_xact_lock(7303101)");
    EXPECT_FALSE(whole.locks[0].answersWithCode);
    EXPECT_TRUE(whole.commit.empty());
    EXPECT_TRUE(whole.rollback.empty());

    const auto scoped = serverTransaction(SqlTarget::PostgreSQL, "AAA010101AAA");
    ASSERT_EQ(scoped.locks.size(), 2u);
    EXPECT_EQ(scoped.locks[0].statement, "SELECT pg_advisory_xact_lock_shared(7303101)");
    EXPECT_TRUE(holds(scoped.locks[1].statement, "SELECT pg_advisory_xact_lock(7303101, ")) << scoped.locks[1].statement;
    // Each scope has a key of its own, the same every time.
    EXPECT_EQ(serverTransaction(SqlTarget::PostgreSQL, "AAA010101AAA").locks[1].statement, scoped.locks[1].statement);
    EXPECT_NE(serverTransaction(SqlTarget::PostgreSQL, "BBB010101BBB").locks[1].statement, scoped.locks[1].statement);
}

}  // namespace
