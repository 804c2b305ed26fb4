#include "cfd/commit_fault_point.h"

#include "core/fault_point.h"
#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace cfd {

namespace {

thread_local bool dropped = false;

}  // namespace

void commitUpload(db::Connection& server, db::Transaction& transaction) {
    const bool answerLost = core::faultPointChosen(CommitAnswerLost);
    if (!answerLost && !core::faultPointChosen(CommitLost)) return transaction.commit();
    if (answerLost) transaction.commit();
    dropped = true;
    server.close();  // an uncommitted transaction goes with the session
    automation::raise(db::errors::DatabaseError, "server closed the connection unexpectedly");
}

bool linkDroppedInThisCall() { return dropped; }

void forgetDroppedLink() { dropped = false; }

}  // namespace cfd
