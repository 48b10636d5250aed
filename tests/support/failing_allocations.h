#pragma once
// Allocations on the calling thread that fail from a given one on, for
// tests of what code does when memory runs out. They take effect in a test
// program one of whose source files includes failing_new.h, which replaces
// operator new and delete. Other threads never fail.
#include <cstdlib>
#include <new>
#include <vector>

namespace vorn::test {

// Allocations still allowed while a TFailingAllocations is alive on this
// thread; below 0 when none is.
inline thread_local int allocationsLeft = -1;
// Allocations refused since the last one was armed.
inline thread_local int allocationsRefused = 0;

class TFailingAllocations {
public:
    explicit TFailingAllocations(int allowed)
    {
        allocationsLeft = allowed;
        allocationsRefused = 0;
    }
    ~TFailingAllocations() { allocationsLeft = -1; }
    TFailingAllocations(const TFailingAllocations&) = delete;
    TFailingAllocations& operator=(const TFailingAllocations&) = delete;
};

inline bool RefuseThisAllocation()
{
    if (allocationsLeft < 0)
        return false;
    if (allocationsLeft == 0) {
        ++allocationsRefused;
        return true;
    }
    --allocationsLeft;
    return false;
}

// What a call did with allocations refused from the allowed-th on.
struct TRefusedRun {
    bool threw = false; // a bad_alloc left the call
    int refused = 0;    // allocations refused; 0 when the call never met the limit
};

// Calls call() with this thread's allocations refused from the allowed-th
// on, catching a bad_alloc that leaves it.
template <class TCall>
TRefusedRun RunRefusingFrom(int allowed, TCall&& call)
{
    TRefusedRun run;
    const TFailingAllocations failing(allowed);
    try {
        call();
    } catch (const std::bad_alloc&) {
        run.threw = true;
    }
    run.refused = allocationsRefused;
    return run;
}

// Allocations call() makes on this thread, run without a limit.
template <class TCall>
int CountAllocations(TCall&& call)
{
    constexpr int kUnlimited = 1 << 30;
    const TFailingAllocations counting(kUnlimited);
    call();
    return kUnlimited - allocationsLeft;
}

// About `points` limits from 0 to used, used included: where a sweep
// refuses allocations.
inline std::vector<int> RefusalPoints(int used, int points)
{
    std::vector<int> at;
    const int step = used / points > 1 ? used / points : 1;
    for (int allowed = 0; allowed < used; allowed += step)
        at.push_back(allowed);
    at.push_back(used);
    return at;
}

} // namespace vorn::test
