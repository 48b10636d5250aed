#pragma once
// A process id that no process has, for files named after a writer that has
// gone: a child that has ended and been reaped.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

inline pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace test
