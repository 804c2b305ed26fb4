#pragma once
// The files of every SQLite connection of the layer are opened through a VFS of its own: the
// system's, call for call, which also counts the reads the disk or the share failed. Internal to
// the layer.
//
// SQLite tells a read that failed with EIO (a share that dropped, a failing disk) in the words of
// a damaged file, SQLITE_CORRUPT "database disk image is malformed"; neither its extended code
// nor its system error number says otherwise. The read itself does: the connection notes the
// count before each call into the engine, and damage reported after a read failed is a file that
// could not be read. A read that comes back short (the file ends first) is no failure of the
// disk: what the engine makes of it is its own.

#include <cstdint>

namespace db::detail {

// The name to open a SQLite file with; registered at the first call.
const char* readWatchingVfs();

// How many reads of the files opened through it have failed on this thread (the engine reads
// on the thread that calls it).
std::uint64_t failedReadsOnThisThread();

}  // namespace db::detail
