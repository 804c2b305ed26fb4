#pragma once
// Reading the environment variables that point the platform at folders, programs and values
// chosen for one installation or one test run.

#include <optional>
#include <string>
#include <string_view>

namespace fs {

// The variable's value; an unset variable and an empty one both give nullopt.
std::optional<std::string> environmentValue(const std::string& name);

// A name turned into the form of an environment variable name: ASCII letters upper-cased,
// digits kept, every other byte "_" ("Brantly" -> "BRANTLY", "CFD.Server" -> "CFD_SERVER").
std::string environmentName(std::string_view name);

}  // namespace fs
