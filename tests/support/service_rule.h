#pragma once
// The one rule for the tests' own real services (the CUPS daemon, the PostgreSQL cluster, a
// virtual display...), for the tests that need them; service_rule.sh is the same rule for the
// scripts that start them. A test whose service could not start skips, saying why; under CI (the
// environment variable CI set to anything but empty, 0, false or no) it fails instead, so that a
// green run there has reached every service.

#include <string>

#include <gtest/gtest.h>

namespace service_rule {

bool underCi();

// For a service that could not start: under CI records a failure of the running test; gives
// the text the test skips with.
std::string unavailable(const std::string& service, const std::string& reason);

}  // namespace service_rule

// Ends the running test (a skip, or under CI a failure) when `reason` is not empty.
#define SKIP_UNLESS_SERVICE(service, reason)                                             \
    if (const std::string serviceReason_ = (reason); !serviceReason_.empty())            \
    GTEST_SKIP() << service_rule::unavailable(service, serviceReason_)
