#pragma once
// The host database password as "DBPwd.ini" beside the component holds it: one scrambled line.
// The scrambling constants are shared with the tool that writes the file (and with the other
// components that read it) and live in the component's configuration: "DBPasswordShift",
// "DBPasswordBlankCode".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// Every character's Windows-1252 code plus the shift, except that a resulting code equal to
// the blank code becomes a blank. A result outside the code page raises; the
// settings are required only for a text that is not empty.
std::string DecryptString(std::string_view lineToDecrypt);

// The first line of the password file, decoded; nullopt when the file does not exist. A file
// that exists but cannot be read raises.
std::optional<std::string> readDatabasePassword(const std::filesystem::path& passwordFile);

}  // namespace report
