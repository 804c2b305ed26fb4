#pragma once
// The temporaries of writeFile (file_io.h): each write goes to a hidden file beside the file it
// writes, "." + the file's name + "." + the writing process's id + "-" + a counter + ".tmp",
// renamed over the file once whole. A process ended before its rename (killed, or the machine
// stopped) leaves its temporary behind, where nothing else would ever remove it.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace fs {

// A new temporary's name for the file (unique to this process and this write).
std::filesystem::path temporaryName(const std::filesystem::path& file);

// The process that wrote the temporary of that name (a file name, no folder); nullopt for a
// name that is not a temporary's.
std::optional<pid_t> temporaryWriter(std::string_view fileName);

// Removes from the folder (not its subfolders) the temporaries that a process left: those of a
// process that no longer runs on this machine, untouched for at least `idle` (a desk on another
// machine that shares the folder writes to its own temporary as it goes, and its process ids
// mean nothing here). The temporary of a live process is never touched. A file that cannot be
// removed, or a folder that cannot be read, is passed over: the next sweep tries again. The
// number removed.
std::size_t removeLeftTemporaries(const std::filesystem::path& folder,
                                  std::chrono::seconds idle = std::chrono::seconds(60));

}  // namespace fs
