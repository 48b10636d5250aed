#pragma once
// Writes under a file-size limit (ulimit -f), as a full disk stops them:
// in a forked child with the signal dispositions the program sets at
// start-up, through the same function the program calls (a child killed by
// SIGXFSZ, or one that does not end, is told apart from a write that
// reported its failure), or in this process for a scope.
#include "engine/support/parallel.h"
#include "platform/process_signals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

// What a write reports, as the child's exit code.
enum ELimitedWriteResult : int {
    kWritten = 0,
    // Reported as a failure to write.
    kFailedToWrite = 1,
    // Reported as a failure, but for another reason than the write.
    kFailedOtherwise = 3,
};

struct TLimitedWrite {
    bool exited = false;
    int code = -1;
    // The signal that ended the child, 0 when it exited.
    int signal = 0;
    bool hung = false;

    bool reportedFailure() const { return exited && code == kFailedToWrite; }
    std::string describe() const
    {
        if (hung)
            return "the child did not end";
        if (!exited)
            return "the child was killed by signal " + std::to_string(signal);
        return "the child exited with " + std::to_string(code);
    }
};

// The file-size limit of this very process for the scope, for writes that
// need the program's windows; the caller sets what SIGXFSZ does.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0)
            return;
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~TFileSizeLimit()
    {
        if (active_)
            (void)::setrlimit(RLIMIT_FSIZE, &old_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit old_ {};
    bool active_ = false;
};

// `write` (returning an ELimitedWriteResult) runs in the child with files
// limited to limitBytes. The engine's worker pool is off there: a
// forked child has no thread but its own.
template <class TWrite>
TLimitedWrite writeUnderFileSizeLimit(rlim_t limitBytes, TWrite&& write)
{
    TLimitedWrite result;
    const pid_t child = ::fork();
    if (child < 0)
        return result;
    if (child == 0) {
        vorn::SetMultithreadingEnabled(false);
        vorn::SetProgramSignalDispositions();
        rlimit limit {};
        (void)::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limitBytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        ::_exit(static_cast<int>(write()));
    }
    int status = 0;
    // A writer that waits for a worker which the fork did not copy would
    // never end: two minutes, then the child is taken down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        result.hung = true;
        return result;
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

} // namespace test
