#pragma once
// A desk's claim on a document's stamp record as the host database keeps it, beside the lock of
// the record file (stamp_journal.h). The desks of a business often share the documents folder
// over the network, where a file lock may stay on the machine that took it (a share whose locks
// are local to each machine) or be refused; the host database is shared coherently by every
// desk, so the claim that keeps the other machines out is kept there, one row per record in a
// table the component creates when it is missing (tvCFDIStampClaims in the older layout,
// docDocumentStampClaim in the newer), with who holds it: the desk (a token of the process),
// its machine, its process and since when, and when it was last renewed.
//
// Another desk's claim is live while its holder renews it within the lease (at each write of the
// record, and every few seconds while a request waits for its answer); a claim past its lease, or
// one of a process that no longer runs on this machine, is taken over. The clocks of two machines
// need not agree: a claim of this machine is judged by its renewal time, one of another machine
// by whether its renewal moves as this machine watches it (what each machine saw, and when by its
// own clock, is kept beside the claims: tvCFDIStampClaimWatch, docDocumentStampClaimWatch), so
// such a claim is taken over only once this machine has seen it stand still for the lease. The
// rows are read and written under the host's write lock, in the same transaction that reads the
// document's row again.

#include <chrono>
#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace cfdi::pac {

// How long another desk's claim counts after its last renewal.
std::chrono::seconds claimLease();

// This machine as claims and records name it: its name, and its installation's id where the
// system keeps one.
const std::string& thisMachine();

// Another desk's claim on a record, as this desk judges it.
struct ClaimHolder {
    std::string machine;  // the name of its machine
    bool live = false;
    // Seconds since the epoch by this machine's clock: when the claim lapses unless renewed.
    double lapsesAt = 0;
};
// Another desk's claim on the record (named by its file name), nothing when there is none or the
// claim is this desk's; raises what the database raised. Watching another machine's claim writes
// what this machine saw.
std::optional<ClaimHolder> claimHolder(db::Connection& host, const std::string& record);
// Under a transaction of `host`: whether another desk's live claim stands on the record.
bool claimedElsewhere(db::Connection& host, const std::string& record);
// How long after a request left (or the last sign of life of the desk that sent it) a PAC may
// still issue it: the longest a desk waits for a PAC's answer (http::answerWaitMs) and a margin.
// Until then a lookup that finds nothing issued proves nothing.
std::chrono::seconds settlingDelay();
// When this machine first saw the request of a record (named by its file name) sent from another
// machine, whose latest sign of life is `sign` by that machine's clock (compared only with
// itself): seconds since the epoch by this machine's clock. A sign not seen before starts the
// watch, kept beside the claims' own. Raises what the database raised.
double requestFirstSeen(db::Connection& host, const std::string& record, double sign);

// Under a transaction of `host`: the record claimed by this desk, over any claim that is not live.
// Of another desk's claim it replaced: its last renewal (seconds since the epoch).
std::optional<double> writeClaim(db::Connection& host, const std::string& record);
// This desk's claim left as no running desk's, with `renewed` as its last renewal: the next desk
// that takes it over (this one too) reads the same last sign of life of the desk that ended.
void leaveClaimRenewedAt(db::Connection& host, const std::string& record, double renewed);
// This desk's claim renewed; false when it is this desk's no longer (another desk took it over).
bool renewClaim(db::Connection& host, const std::string& record);
// This desk's claim let go of.
void releaseClaim(db::Connection& host, const std::string& record);

}  // namespace cfdi::pac
