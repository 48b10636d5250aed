#pragma once
// A refusal sweep's call run off the GUI thread, for engine code that sets
// the wait cursor: off that thread it sets none. Qt's override-cursor stack
// is built without exceptions, and a refusal inside it leaves the stack with
// a slot never filled, which the next restore of the cursor reads. The
// engine's worker pool must be off (TMultithreading), so that the call's
// work stays on the thread whose allocations are refused.
#include "tests/support/failing_allocations.h"

#include <QThread>

#include <thread>

namespace vorn::test {

// RunRefusing(allowed, refusals, any allocation, call) on a thread of its own.
template <class TCall>
TRefusedRun RunRefusingOffGuiThread(int allowed, int refusals, TCall&& call)
{
    TRefusedRun run;
    std::thread worker([&] {
        // Qt adopts a thread it first meets, allocating as it does, and
        // takes a refusal there no better: adopted before the limit.
        (void)QThread::currentThread();
        run = RunRefusing(allowed, refusals, EAllocations::kAny, call);
    });
    worker.join();
    return run;
}

// Allocations call() makes, counted as RunRefusingOffGuiThread runs it.
template <class TCall>
int CountAllocationsOffGuiThread(TCall&& call)
{
    int used = 0;
    std::thread worker([&] {
        (void)QThread::currentThread();
        used = CountAllocations(call);
    });
    worker.join();
    return used;
}

} // namespace vorn::test
