#include "cfd/commit_fault_point.h"

#include <cstdlib>

#include "platform/automation/error.h"
#include "platform/db/errors.h"

namespace cfd {

namespace {

thread_local bool dropped = false;

bool chosen(std::string_view point) {
    const char* name = std::getenv("ADDIN_FAULT_POINT");
    return name && point == name;
}

}  // namespace

void commitUpload(db::Connection& server, db::Transaction& transaction) {
    const bool answerLost = chosen(CommitAnswerLost);
    if (!answerLost && !chosen(CommitLost)) return transaction.commit();
    if (answerLost) transaction.commit();
    dropped = true;
    server.close();  // an uncommitted transaction goes with the session
    automation::raise(db::errors::DatabaseError, "server closed the connection unexpectedly");
}

bool linkDroppedInThisCall() { return dropped; }

void forgetDroppedLink() { dropped = false; }

}  // namespace cfd
