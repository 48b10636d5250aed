#pragma once
// Runs a piece of work in a forked child whose address space is capped at
// what it maps when it starts plus an allowance, and measures the child's
// peak resident size over the work. A test of a reader then proves what the
// reader may allocate instead of trusting the result it returns: a reader
// that tried to decode a picture past the bound fails in the child (or the
// child dies) and never takes the memory of the machine it shares. With
// AddressSanitizer, which reserves far more address space than it uses,
// only the peak is measured.
#include "support/memory_cap.h"
#include "support/peak_memory.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace test {

// What the work reports: a few numbers of its choosing.
using ChildValues = std::array<std::int64_t, 4>;

struct ChildRun {
    // The child ran the work to its end and reported.
    bool reported = false;
    ChildValues values{};
    // The growth of its peak resident size over the work; -1 when the
    // kernel does not let it be measured.
    long peakKb = -1;
    // The address-space cap was in force.
    bool capped = false;
};

namespace capped_child_detail {

struct Report {
    ChildValues values{};
    long peakKb = -1;
    bool capped = false;
};

} // namespace capped_child_detail

// Forks, caps the child and runs work there; waits for its report at most
// timeoutMs (then kills it). The parent's state is not touched by the work.
inline ChildRun runCapped(std::int64_t allowanceBytes, const std::function<ChildValues()>& work,
                          int timeoutMs = 300000)
{
    using capped_child_detail::Report;
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        Report report;
        // Never released: the child ends within this block.
        const TMemoryCap cap(RLIMIT_AS, static_cast<rlim_t>(allowanceBytes));
        report.capped = cap.active();
        const long before = resetPeakResidentKb();
        // Work that throws ends the child here, as any other failure to
        // report, instead of going on with the test program's own run.
        try {
            report.values = work();
        } catch (...) {
            ::_exit(1);
        }
        if (before > 0)
            report.peakKb = peakResidentKb() - before;
        const bool written = ::write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    pollfd waiting = {fds[0], POLLIN, 0};
    Report report;
    if (::poll(&waiting, 1, timeoutMs) == 1 &&
        ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
        run.reported = true;
        run.values = report.values;
        run.peakKb = report.peakKb;
        run.capped = report.capped;
    } else {
        ::kill(child, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return run;
}

} // namespace test
