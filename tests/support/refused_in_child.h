#pragma once
// A refusal sweep's point run in a forked child, for code that reaches the
// settings class: memory running out while that class is constructed ends
// the program inside the class itself, and a sweep run in-process would end
// there and check nothing past that point. The child tells what happened by
// its exit code; one that ended before it could is told apart.
#include "tests/support/failing_allocations.h"

#include <cstdio>
#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace vorn::test {

struct TChildRun {
    // What judge gave; -1 when the child did not get that far.
    int code = -1;
    // The child ended before judge: killed by a signal, or exited by a
    // sanitizer's report of the fault.
    bool ended = false;
};

// Added to judge's code in the child, so that a sanitizer's exit code,
// which a crash gives under it, is never taken for one of judge's.
constexpr int kJudgedExitBase = 40;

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
        ::_exit(kJudgedExitBase + judge(refused.threw));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return run;
    if (WIFEXITED(status) && WEXITSTATUS(status) >= kJudgedExitBase)
        run.code = WEXITSTATUS(status) - kJudgedExitBase;
    else
        run.ended = true;
    return run;
}

// The runs of one sweep, by judge's code, and those that ended the child.
struct TChildRunTally {
    int runs = 0;
    int ended = 0;
    std::map<int, int> codes;

    void Count(const TChildRun& run)
    {
        ++runs;
        if (run.ended)
            ++ended;
        else
            ++codes[run.code];
    }
    int operator[](int code) const
    {
        const auto it = codes.find(code);
        return it == codes.end() ? 0 : it->second;
    }
};

} // namespace vorn::test
