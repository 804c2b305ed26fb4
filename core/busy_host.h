#pragma once
// A call of the host whose database cannot be used for the moment: another desk keeps it past
// the engine's wait (a desk whose commit is under way, a copy or backup tool holding the file),
// or the disk or the share its file is on failed a read or a write. The call meets it at a read
// or at a lock, and nothing it read or wrote before is worth going on with. It is no fault of
// the call: the clerk reads it in one box, in the clerk's words, and the call ends with its
// neutral result, nothing written. The entry classes run each call that works on the host's
// documents through here; what a run meets later, document by document, the run itself tells
// once.

#include <exception>
#include <functional>
#include <string_view>

namespace core {

// Whether the failure is of the busy kind (platform/automation/clerk_words.h): another connection
// kept the database past the wait. Such a wait is had once: a run that meets it stops there.
bool isBusyHost(const std::exception& failure);

// Whether the failure is the database's own, not the statement's: busy as above, its file could
// not be read or written, or it was found damaged. A read that meets it says nothing of what it would have found:
// it is never taken for a missing value, row, table, column or module, nor told document by
// document by a step that would go on without it.
bool isHostOutOfReach(const std::exception& failure);

// Runs the call; a failure that leaves it with the host out of reach (above) is shown in a box
// with the title. Any other failure goes on to the host.
void tellingHostOutOfReach(const std::function<void()>& call, std::string_view title);

}  // namespace core
