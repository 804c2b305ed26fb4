#include "cfdi/pac/desk_claim.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <fstream>
#include <cstdlib>
#include <random>

#include "cfdi/thread_state.h"
#include "platform/http/request.h"
#include "platform/runtime/date.h"
#include "platform/runtime/format.h"

namespace cfdi::pac {

namespace {

using namespace std::chrono_literals;

// Longer than any one step of a desk on a document between two renewals: a request renews while
// it waits, and the steps between requests (sealing, storing, writing files) take seconds.
constexpr auto Lease = 120s;

// A test shortens it (tests/support/fault_points.md); no installation sets it.
std::chrono::seconds secondsFrom(const char* variable, std::chrono::seconds otherwise) {
    const char* given = std::getenv(variable);
    const long seconds = given ? std::strtol(given, nullptr, 10) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : otherwise;
}

std::string table() { return hostContext().dataStructureVersion == NewerLayout ? "docDocumentStampClaim" : "tvCFDIStampClaims"; }
// What each machine saw of other machines' claims: the renewal it last saw and when it first saw
// it, by its own clock.
std::string watchTable() {
    return hostContext().dataStructureVersion == NewerLayout ? "docDocumentStampClaimWatch" : "tvCFDIStampClaimWatch";
}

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

}  // namespace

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

namespace {

bool processRuns(std::int32_t process) { return process > 0 && (::kill(process, 0) == 0 || errno == EPERM); }

void ensureTable(db::Connection& host, const std::string& name, const std::string& columns) {
    if (host.hasTable(name)) return;
    // Apart, so that a create that fails (another desk made the table first) leaves the claim's
    // transaction usable on an engine that spoils a transaction at its first failed statement.
    db::Transaction made(host);
    try {
        host.execute("CREATE TABLE " + name + " (" + columns + ")");
        made.commit();
    } catch (const std::exception&) {
        made.rollback();
        if (!host.hasTable(name)) throw;
    }
}

void ensureTable(db::Connection& host) {
    ensureTable(host, table(),
                "StampRecord VARCHAR(120) NOT NULL PRIMARY KEY, Desk VARCHAR(32) NOT NULL, Machine VARCHAR(255), "
                "Process INTEGER, Since VARCHAR(20), Renewed DOUBLE PRECISION NOT NULL");
}

// When this machine first saw the claim on `record` renewed at `renewed` (seconds since the epoch
// by its own clock): the renewal another machine writes is by that machine's clock, compared
// only with itself. A renewal not seen before starts the watch.
double firstSeen(db::Connection& host, const std::string& record, double renewed) {
    ensureTable(host, watchTable(),
                "StampRecord VARCHAR(120) NOT NULL, Machine VARCHAR(255) NOT NULL, Renewed DOUBLE PRECISION NOT NULL, "
                "Seen DOUBLE PRECISION NOT NULL, PRIMARY KEY (StampRecord, Machine)");
    auto row = host.openRecordset("SELECT Renewed, Seen FROM " + watchTable() + " WHERE StampRecord=? AND Machine=?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly,
                                  {automation::Variant(record), automation::Variant(thisMachine())});
    const bool same = !row->eof() && row->value("Renewed").toDouble() == renewed;
    const double seen = same ? row->value("Seen").toDouble() : secondsNow();
    row->close();
    if (same) return seen;
    host.execute("DELETE FROM " + watchTable() + " WHERE StampRecord=? AND Machine=?",
                 {automation::Variant(record), automation::Variant(thisMachine())});
    host.execute("INSERT INTO " + watchTable() + " (StampRecord, Machine, Renewed, Seen) VALUES (?, ?, ?, ?)",
                 {automation::Variant(record), automation::Variant(thisMachine()), automation::Variant(renewed),
                  automation::Variant(seen)});
    return seen;
}

// The watches of a record go with its claim.
void forgetWatches(db::Connection& host, const std::string& record) {
    if (host.hasTable(watchTable()))
        host.execute("DELETE FROM " + watchTable() + " WHERE StampRecord=?", {automation::Variant(record)});
}

double leaseSeconds() { return std::chrono::duration<double>(claimLease()).count(); }

}  // namespace

std::chrono::seconds claimLease() {
    static const std::chrono::seconds lease = secondsFrom("ADDIN_CLAIM_LEASE_SECONDS", Lease);
    return lease;
}

std::chrono::seconds settlingDelay() {
    // A PAC that issues a request later than a desk waits for its answer would leave every desk
    // without a stamp it gave: the desk's own wait is the longest it is taken to take. The margin
    // covers the request's way there (connecting and sending) and a PAC a little slower still.
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(http::answerWaitMs()));
    return wait + std::max<std::chrono::seconds>(wait / 4, 1s);
}

double requestFirstSeen(db::Connection& host, const std::string& record, double sign) {
    // Apart from the claim's own watch, which goes with the claim: a desk that claims the record
    // to look it up and lets it go keeps watching the request.
    return firstSeen(host, record + " Solicitud", sign);
}

std::optional<ClaimHolder> claimHolder(db::Connection& host, const std::string& record) {
    if (!host.hasTable(table())) return std::nullopt;
    auto row = host.openRecordset("SELECT Desk, Machine, Process, Renewed FROM " + table() + " WHERE StampRecord=?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(record)});
    if (row->eof()) return std::nullopt;
    const std::string desk = row->value("Desk").textOr("");
    const std::string machine = row->value("Machine").textOr("");
    const auto process = row->value("Process").isEmptyOrNull() ? 0 : row->value("Process").toLong();
    const double renewed = row->value("Renewed").toDouble();
    row->close();
    if (desk == thisDesk()) return std::nullopt;
    ClaimHolder holder;
    holder.machine = machine.substr(0, machine.find(' '));  // its name, without the installation's id
    if (machine == thisMachine()) {
        // One clock: the renewal is this machine's own time; a process that ended renews nothing.
        holder.lapsesAt = renewed + leaseSeconds();
        holder.live = secondsNow() < holder.lapsesAt && processRuns(process);
    } else {
        // Another machine's clock may run ahead of this one's or behind it by any amount: its
        // claim is live until this machine has seen its renewal stand still for the lease.
        holder.lapsesAt = firstSeen(host, record, renewed) + leaseSeconds();
        holder.live = secondsNow() < holder.lapsesAt;
    }
    return holder;
}

bool claimedElsewhere(db::Connection& host, const std::string& record) {
    const auto holder = claimHolder(host, record);
    return holder && holder->live;
}

std::optional<double> writeClaim(db::Connection& host, const std::string& record) {
    ensureTable(host);
    std::optional<double> replaced;
    auto row = host.openRecordset("SELECT Desk, Renewed FROM " + table() + " WHERE StampRecord=?",
                                  db::CursorKind::ForwardOnly, db::LockKind::ReadOnly, {automation::Variant(record)});
    if (!row->eof() && row->value("Desk").textOr("") != thisDesk()) replaced = row->value("Renewed").toDouble();
    row->close();
    host.execute("DELETE FROM " + table() + " WHERE StampRecord=?", {automation::Variant(record)});
    forgetWatches(host, record);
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
    if (host.execute("DELETE FROM " + table() + " WHERE StampRecord=? AND Desk=?",
                     {automation::Variant(record), automation::Variant(thisDesk())}) > 0)
        forgetWatches(host, record);
}

}  // namespace cfdi::pac
