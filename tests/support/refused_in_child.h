#pragma once
// A refusal sweep's point run in a forked child, for code that reaches the
// settings class: memory running out while that class is constructed ends
// the program inside the class itself, and a sweep run in-process would end
// there and check nothing past that point. The child tells what happened by
// its exit code; one killed by a signal is told apart.
#include "tests/support/failing_allocations.h"

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace vorn::test {

struct TChildRun {
    // The child's exit code, as judge gave it; -1 when it did not exit.
    int code = -1;
    // The signal that ended the child, 0 when it exited.
    int signal = 0;
};

// In the child: call() with allocations refused as RunRefusing(at,
// refusals) refuses them, then judge(threw) with allocations granted again
// gives the exit code.
inline TChildRun RunRefusingInChild(int at, int refusals, const std::function<void()>& call,
                                    const std::function<int(bool threw)>& judge)
{
    std::fflush(nullptr);
    TChildRun run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const TRefusedRun refused = RunRefusing(at, refusals, EAllocations::kAny, call);
        std::fflush(nullptr);
        ::_exit(judge(refused.threw));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return run;
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

} // namespace vorn::test
