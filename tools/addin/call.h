#pragma once

#include <ostream>
#include <string>

#include "tools/addin/options.h"

namespace addin {

// Creates the class, plays the host around one call and prints what the host would see.
// Returns the process exit code.
int runCall(const Options& options, std::ostream& out);

// Creates a new host (ZVK9, QN) or CFD server (SERVER) database file from the shared schema,
// then runs each seed script on it.
int createDatabase(const std::string& layout, const std::string& path, const std::vector<std::string>& seeds);

}  // namespace addin
