#pragma once
// A full file system for tests, without mounting one. With the environment variable
// ADDIN_FS_SPACE_LEFT set to a number of bytes, no file this process writes (through writeFile
// and what is built on it) grows beyond that size: the write that would go past it writes what
// still fits and then fails with ENOSPC, as on a full disk. Unset (as it is outside tests) it
// changes nothing. (Listed with the other fault points in tests/support/fault_points.md.)

#include <sys/types.h>

#include <cstddef>

namespace fs::detail {

inline constexpr const char* SpaceLeftVariable = "ADDIN_FS_SPACE_LEFT";

// One write(2) of up to `size` bytes at the file's current offset, within the space left when
// a test limits it.
ssize_t writeSome(int fd, const void* data, std::size_t size);

}  // namespace fs::detail
