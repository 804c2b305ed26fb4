#pragma once
// The id of a process that has already ended: what a crashed desk leaves in the names of its
// files, for tests of what a later run may remove.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

inline pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace test_support
