#pragma once
// How the payment and the rebuilds write: one transaction of the host connection, all of it or
// nothing. While it is open no box waits for the user (that would hold the other users' writes):
// the boxes raised meanwhile are shown once it is committed or rolled back. A failure rolls
// everything back and is shown in a box with the information icon and the operation's title:
// the lead text, when there is one, then the error's description. The host sees no error.

#include <functional>
#include <string_view>

#include "platform/db/connection.h"

namespace operations {

// True when the write was committed.
bool writeAllOrNothing(db::Connection* conn, std::string_view title, const std::function<void(db::Connection&)>& write,
                       std::string_view lead = {});

}  // namespace operations
