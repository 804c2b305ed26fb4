#pragma once
// A call of the host whose database another desk keeps past the engine's wait (a desk whose
// commit is under way, a copy or backup tool holding the file): the call meets it at its first
// read or at its first lock, and nothing it read or wrote before is worth going on with. It is
// no fault of the call: the clerk reads it in one box, in the clerk's words, and the call ends
// with its neutral result, nothing written. The entry classes run each call that works on the
// host's documents through here; what a run meets later, document by document, the run itself
// tells once.

#include <exception>
#include <functional>
#include <string_view>

namespace core {

// Whether the failure is of the busy kind (platform/automation/clerk_words.h): another connection
// kept the database past the wait. A read that meets it says nothing of what it would have found:
// it is never taken for a missing value, row, table or column, nor told document by document.
bool isBusyHost(const std::exception& failure);

// Runs the call; a failure of the busy kind (platform/automation/clerk_words.h) that leaves it
// is shown in a box with the title. Any other failure goes on to the host.
void tellingBusyHost(const std::function<void()>& call, std::string_view title);

}  // namespace core
