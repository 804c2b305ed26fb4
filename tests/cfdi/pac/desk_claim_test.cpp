// A desk's claim on a stamp record as the host database keeps it, on the embedded engine and on
// a server engine through ODBC (the throwaway PostgreSQL cluster), in both host layouts: whose
// claim counts as live, what taking one over and letting go of it leave.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "cfdi/pac/desk_claim.h"
#include "cfdi/thread_state.h"
#include "platform/db/connection.h"
#include "tests/support/ended_process.h"
#include "tests/support/postgresql/cluster.h"

namespace {

using automation::Variant;

enum class Engine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQLThroughODBC";
}

constexpr const char* Record = "SolicitudTimbre_7_5_12.txt";

class DeskClaim : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL) {
            SKIP_WITHOUT_POSTGRESQL();
            server_ = std::make_unique<pgtest::ServerDatabase>();
            host_ = server_->connection();
        } else {
            host_ = db::Connection::openFile(":memory:");
        }
    }
    void TearDown() override { cfdi::hostContext().dataStructureVersion = 0; }

    db::Connection& host() { return *host_; }
    void claim(const std::string& record = Record) {
        db::Transaction lock(host());
        cfdi::pac::writeClaim(host(), record);
        lock.commit();
    }
    bool elsewhere(const std::string& record = Record) {
        db::Transaction lock(host());
        const bool claimed = cfdi::pac::claimedElsewhere(host(), record);
        lock.commit();  // as a desk does: what it saw of another machine's claim stays seen
        return claimed;
    }
    // Another desk's claim on the record, as it would have written it.
    void othersClaim(const std::string& table, const std::string& machine, std::int32_t process, double renewedAgo) {
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        host().execute("UPDATE " + table + " SET Desk=?, Machine=?, Process=?, Renewed=? WHERE StampRecord=?",
                       {Variant("fedcba9876543210"), Variant(machine), Variant(process), Variant(now - renewedAgo),
                        Variant(Record)});
    }
    std::string thisMachine(const std::string& table) {
        return host().scalar("SELECT Machine FROM " + table + " WHERE StampRecord=?", {Variant(Record)}).textOr("");
    }

private:
    std::unique_ptr<pgtest::ServerDatabase> server_;
    std::shared_ptr<db::Connection> host_;
};

// In each layout the table is made with the first claim; this desk's own claim never keeps it
// out, another desk's keeps it out while renewed within the lease, whatever machine it is on, and
// not once its lease lapsed or (on this machine) its process ended; the lease of another
// machine's claim runs by this machine's clock, from when it last saw the renewal move. A claim
// taken over is this desk's, and the desk that lost it learns so at its next renewal.
TEST_P(DeskClaim, AnotherDesksClaimCountsWhileRenewedAndItsProcessRuns) {
    for (const auto& [layout, table] : {std::pair{cfdi::OlderLayout, "tvCFDIStampClaims"},
                                        std::pair{cfdi::NewerLayout, "docDocumentStampClaim"}}) {
        SCOPED_TRACE(table);
        cfdi::hostContext().dataStructureVersion = layout;
        EXPECT_FALSE(elsewhere()) << "no table yet: no claim";
        EXPECT_FALSE(host().hasTable(table));
        claim();
        ASSERT_TRUE(host().hasTable(table));
        EXPECT_FALSE(elsewhere()) << "this desk's own";
        EXPECT_TRUE(cfdi::pac::renewClaim(host(), Record));
        const std::string machine = thisMachine(table);
        EXPECT_FALSE(machine.empty());

        othersClaim(table, "otra-caja", 4321, 5);
        EXPECT_TRUE(elsewhere()) << "another machine's, renewed 5 s ago";
        EXPECT_FALSE(cfdi::pac::renewClaim(host(), Record)) << "no longer this desk's";
        othersClaim(table, machine, static_cast<std::int32_t>(::getppid()), 5);
        EXPECT_TRUE(elsewhere()) << "a process of this machine that runs";
        othersClaim(table, machine, test_support::endedProcess(), 5);
        EXPECT_FALSE(elsewhere()) << "a process of this machine that ended";
        const double lease = static_cast<double>(cfdi::pac::claimLease().count());
        othersClaim(table, machine, static_cast<std::int32_t>(::getppid()), lease + 60);
        EXPECT_FALSE(elsewhere()) << "a process of this machine past its lease, by this machine's one clock";

        // Another machine's clock may be an hour behind this one's, or ahead: its renewal time says
        // nothing here. Its claim lapses once this machine has seen the renewal stand still for
        // the lease; a renewal that moved is live again.
        const std::string watch = layout == cfdi::OlderLayout ? "tvCFDIStampClaimWatch" : "docDocumentStampClaimWatch";
        for (const double ago : {3600.0, -3600.0}) {
            SCOPED_TRACE(ago);
            othersClaim(table, "otra-caja", 4321, ago);
            EXPECT_TRUE(elsewhere()) << "first seen now";
            host().execute("UPDATE " + watch + " SET Seen=Seen-?", {Variant(lease + 1)});
            EXPECT_FALSE(elsewhere()) << "seen standing still for longer than the lease";
            othersClaim(table, "otra-caja", 4321, ago - 1);
            EXPECT_TRUE(elsewhere()) << "renewed since";
            host().execute("UPDATE " + watch + " SET Seen=Seen-?", {Variant(lease - 10)});
            EXPECT_TRUE(elsewhere()) << "seen standing still for less than the lease";
        }
        host().execute("UPDATE " + watch + " SET Seen=Seen-20");
        EXPECT_FALSE(elsewhere()) << "past its lease as this machine watched it";

        claim();  // taken over
        EXPECT_FALSE(elsewhere());
        EXPECT_EQ(host().scalar("SELECT COUNT(*) FROM " + watch).toLong(), 0) << "what was watched goes with the claim";
        EXPECT_TRUE(cfdi::pac::renewClaim(host(), Record));
        EXPECT_EQ(host().scalar(std::string("SELECT COUNT(*) FROM ") + table).toLong(), 1);

        othersClaim(table, "otra-caja", 4321, 5);
        cfdi::pac::releaseClaim(host(), Record);
        EXPECT_TRUE(elsewhere()) << "another desk's claim stays when this one lets go of its own";
        claim("SolicitudTimbre_7_5_13.txt");
        cfdi::pac::releaseClaim(host(), "SolicitudTimbre_7_5_13.txt");
        EXPECT_EQ(host().scalar(std::string("SELECT COUNT(*) FROM ") + table).toLong(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DeskClaim, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
