#include "cfdi/pac/desk_claim.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <exception>
#include <fstream>
#include <cstdlib>
#include <random>

#include "cfdi/thread_state.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"

namespace cfdi::pac {

namespace {

using namespace std::chrono_literals;

// Longer than any one step of a desk on a document between two renewals: a request renews while
// it waits, and the steps between requests (sealing, storing, writing files) take seconds.
constexpr auto Lease = 120s;
// Longer than a PAC takes to issue a request it received.
constexpr auto Settling = 60s;

// A test shortens it (tests/support/fault_points.md); no installation sets it.
std::chrono::seconds secondsFrom(const char* variable, std::chrono::seconds otherwise) {
    const char* given = std::getenv(variable);
    const long seconds = given ? std::strtol(given, nullptr, 10) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : otherwise;
}

std::string table() { return hostContext().dataStructureVersion == NewerLayout ? "docDocumentStampClaim" : "tvCFDIStampClaims"; }

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// This process among every desk's: a process id is only unique on its machine and for its life.
const std::string& thisDesk() {
    static const std::string desk = [] {
        std::random_device random;
        std::uniform_int_distribution<unsigned long long> any;
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", any(random));
        return std::string(text);
    }();
    return desk;
}

// The machine's name, and its installation's id where the system keeps one (two machines may
// carry one name).
const std::string& thisMachine() {
    static const std::string machine = [] {
        char name[HOST_NAME_MAX + 1] = {};
        ::gethostname(name, sizeof name - 1);
        std::string id;
        std::ifstream("/etc/machine-id") >> id;
        return id.empty() ? std::string(name) : std::string(name) + " " + id;
    }();
    return machine;
}

bool processRuns(std::int32_t process) { return process > 0 && (::kill(process, 0) == 0 || errno == EPERM); }

void ensureTable(db::Connection& host) {
    if (host.hasTable(table())) return;
    // Apart, so that a create that fails (another desk made the table first) leaves the claim's
    // transaction usable on an engine that spoils a transaction at its first failed statement.
    db::Transaction made(host);
    try {
        host.execute("CREATE TABLE " + table() +
                     " (StampRecord VARCHAR(120) NOT NULL PRIMARY KEY, Desk VARCHAR(32) NOT NULL, Machine "
                     "VARCHAR(255), Process INTEGER, Since VARCHAR(20), Renewed DOUBLE PRECISION NOT NULL)");
        made.commit();
    } catch (const std::exception&) {
        made.rollback();
        if (!host.hasTable(table())) throw;
    }
}

}  // namespace

std::chrono::seconds claimLease() {
    static const std::chrono::seconds lease = secondsFrom("ADDIN_CLAIM_LEASE_SECONDS", Lease);
    return lease;
}

std::chrono::seconds settlingDelay() {
    static const std::chrono::seconds delay = secondsFrom("ADDIN_SETTLING_SECONDS", Settling);
    return delay;
}

bool claimedElsewhere(db::Connection& host, const std::string& record) {
    if (!host.hasTable(table())) return false;
    auto row = host.openRecordset("SELECT Desk, Machine, Process, Renewed FROM " + table() + " WHERE StampRecord=?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(record)});
    if (row->eof()) return false;
    const std::string desk = row->value("Desk").textOr("");
    const std::string machine = row->value("Machine").textOr("");
    const auto process = row->value("Process").isEmptyOrNull() ? 0 : row->value("Process").toLong();
    const double renewed = row->value("Renewed").toDouble();
    row->close();
    if (desk == thisDesk()) return false;
    if (secondsNow() - renewed > std::chrono::duration<double>(claimLease()).count()) return false;
    return machine != thisMachine() || processRuns(process);
}

std::optional<double> writeClaim(db::Connection& host, const std::string& record) {
    ensureTable(host);
    std::optional<double> replaced;
    auto row = host.openRecordset("SELECT Desk, Renewed FROM " + table() + " WHERE StampRecord=?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(record)});
    if (!row->eof() && row->value("Desk").textOr("") != thisDesk()) replaced = row->value("Renewed").toDouble();
    row->close();
    host.execute("DELETE FROM " + table() + " WHERE StampRecord=?", {automation::Variant(record)});
    host.execute("INSERT INTO " + table() + " (StampRecord, Desk, Machine, Process, Since, Renewed) VALUES (?, ?, ?, ?, ?, ?)",
                 {automation::Variant(record), automation::Variant(thisDesk()), automation::Variant(thisMachine()),
                  automation::Variant(static_cast<std::int32_t>(::getpid())),
                  automation::Variant(runtime::format(runtime::now(), "yyyy-mm-dd hh:nn:ss")),
                  automation::Variant(secondsNow())});
    return replaced;
}

void leaveClaimRenewedAt(db::Connection& host, const std::string& record, double renewed) {
    // No desk's and no process's: the next desk of this machine takes it over as one that ended.
    host.execute("UPDATE " + table() + " SET Desk='', Process=0, Renewed=? WHERE StampRecord=? AND Desk=?",
                 {automation::Variant(renewed), automation::Variant(record), automation::Variant(thisDesk())});
}

bool renewClaim(db::Connection& host, const std::string& record) {
    return host.execute("UPDATE " + table() + " SET Renewed=? WHERE StampRecord=? AND Desk=?",
                        {automation::Variant(secondsNow()), automation::Variant(record), automation::Variant(thisDesk())}) > 0;
}

void releaseClaim(db::Connection& host, const std::string& record) {
    if (!host.hasTable(table())) return;
    host.execute("DELETE FROM " + table() + " WHERE StampRecord=? AND Desk=?",
                 {automation::Variant(record), automation::Variant(thisDesk())});
}

}  // namespace cfdi::pac
