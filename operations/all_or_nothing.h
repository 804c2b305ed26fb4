#pragma once
// How the payment and the rebuilds write: one transaction of the host connection, all of it or
// nothing, which takes the database's write lock at its start (waiting for another user's
// transaction to end, within the database layer's one wait). While it is open no box waits for
// the user (that would hold the other users' writes): the boxes raised meanwhile are shown once
// it is committed or rolled back. A failure rolls everything back and is shown in one box with
// the information icon and the operation's title: the lead, which says what was not saved,
// then the failure in the clerk's words (a busy database, a full disk...). The host sees no
// error.

#include <functional>
#include <string_view>

#include "platform/db/connection.h"

namespace operations {

// True when the write was committed.
bool writeAllOrNothing(db::Connection* conn, std::string_view title, const std::function<void(db::Connection&)>& write,
                       std::string_view lead);

}  // namespace operations
