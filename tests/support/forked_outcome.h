#pragma once
// Runs one case in a forked child with a time limit, for faults that end or
// stall the whole program (a crash in a library, a lock left held): the
// test program goes on whatever the case did, and the state the child
// leaves behind never reaches the next case. Fork only when no thread of
// the test program is inside an allocation or holds a lock the case needs.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <ostream>

namespace test {

enum class EForkedOutcome {
    kPassed,   // the case returned true
    kFailed,   // it returned false, or something left it
    kCrashed,  // the child ended by a signal
    kHung,     // it had not ended within the limit
    kNoChild,  // fork failed
};

inline const char* ForkedOutcomeName(EForkedOutcome outcome)
{
    switch (outcome) {
    case EForkedOutcome::kPassed: return "passed";
    case EForkedOutcome::kFailed: return "failed";
    case EForkedOutcome::kCrashed: return "crashed";
    case EForkedOutcome::kHung: return "hung";
    case EForkedOutcome::kNoChild: return "no child";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, EForkedOutcome outcome)
{
    return out << ForkedOutcomeName(outcome);
}

// Calls work() in a child and waits at most limitMs for it to end.
inline EForkedOutcome RunForked(const std::function<bool()>& work, int limitMs = 10000)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return EForkedOutcome::kNoChild;
    if (child == 0) {
        bool passed = false;
        try {
            passed = work();
        } catch (...) {
        }
        // No destructors of the test program's objects run in the child.
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    constexpr int kStepMs = 5;
    for (int waited = 0; waited <= limitMs; waited += kStepMs) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFSIGNALED(status))
                return EForkedOutcome::kCrashed;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EForkedOutcome::kPassed : EForkedOutcome::kFailed;
        }
        const timespec step{0, kStepMs * 1000000L};
        ::nanosleep(&step, nullptr);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return EForkedOutcome::kHung;
}

} // namespace test
