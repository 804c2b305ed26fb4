#pragma once
// Points where a test makes the link to the CFD server drop as an upload asks the server to
// commit, as a network that fails at that moment drops it: chosen as core/fault_point.h says,
// the link drops there and the server cannot be reached again until the next call of the CFD
// road; otherwise nothing happens.

#include <string_view>

#include "platform/db/connection.h"

namespace cfd {

// The link drops before the server has the commit: the server keeps nothing of the upload.
inline constexpr std::string_view CommitLost = "cfd-commit-lost";
// The link drops after the server has committed, before its answer arrives.
inline constexpr std::string_view CommitAnswerLost = "cfd-commit-answer-lost";

// Commits an upload's transaction on the server, through the points above.
void commitUpload(db::Connection& server, db::Transaction& transaction);

// Whether a point has dropped the link in the current call: the server cannot be opened again.
bool linkDroppedInThisCall();
// A new call of the CFD road begins.
void forgetDroppedLink();

}  // namespace cfd
