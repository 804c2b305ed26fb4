#pragma once
// The runtime's file error (see file_io.h) for a system error number met on a file.

#include <filesystem>

namespace fs::detail {

[[noreturn]] void raiseFileError(int error, const std::filesystem::path& file);

}  // namespace fs::detail
