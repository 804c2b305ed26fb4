#pragma once
// What the original components had built in (service addresses, accounts, constants such as
// the password-scrambling values) lives in one configuration file per component:
// "<component>.conf" in the component's folder (see fs::componentFolder), or in the folder
// named by ADDIN_CONFIG_DIR. The file is read once per component (format: conf_file.h); a
// missing file means no values.
//
// Where a value comes from, first match wins:
//   1. set() in this process (tests);
//   2. the environment variable ADDIN_<COMPONENT>_<KEY> (names upper-cased, other characters
//      "_": key "PAC1.Password" of "Sellaro" is ADDIN_SELLARO_PAC1_PASSWORD);
//   3. the file;
//   4. the caller's fallback.
// Values are never logged or put into error descriptions: several of them are passwords.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

std::optional<std::string> find(std::string_view component, std::string_view key);
std::string get(std::string_view component, std::string_view key, std::string_view fallback = {});

// A value the component cannot work without: raises naming the key and the file when absent.
std::string require(std::string_view component, std::string_view key);

// A whole number; raises when the value is present but not one.
long long getInteger(std::string_view component, std::string_view key, long long fallback);

// The file the component's values are read from.
std::filesystem::path filePath(std::string_view component);

// The name of the variable that overrides one value.
std::string variableName(std::string_view component, std::string_view key);

// For tests: values set in this process win over everything else until cleared.
void set(std::string_view component, std::string_view key, std::string_view value);
void clearSet();
// For tests: forget the files read so far, so the next lookup reads them again.
void reload();

}  // namespace config
