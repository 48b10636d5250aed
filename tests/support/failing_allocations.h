#pragma once
// Allocations on the calling thread that fail from a given one on, for
// tests of what code does when memory runs out. They take effect in a test
// program one of whose source files includes failing_new.h, which replaces
// operator new and delete. Other threads never fail.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace vorn::test {

// Allocations still allowed while a TFailingAllocations is alive on this
// thread; below 0 when none is.
inline thread_local int allocationsLeft = -1;
// Allocations refused since the last one was armed.
inline thread_local int allocationsRefused = 0;
// Refusals left before allocations succeed again; below 0, no end to them.
inline thread_local int refusalsLeft = -1;

// The allocations that count and may be refused: any, or only the checked
// ones (the nothrow forms, whose callers must test for null themselves).
enum class EAllocations { kAny, kChecked };
inline thread_local EAllocations countedAllocations = EAllocations::kAny;

class TFailingAllocations {
public:
    // refusals: how many are refused before allocations succeed again; -1
    // refuses every one from the allowed-th on.
    explicit TFailingAllocations(int allowed, int refusals = -1, EAllocations counted = EAllocations::kAny)
    {
        allocationsLeft = allowed;
        allocationsRefused = 0;
        refusalsLeft = refusals;
        countedAllocations = counted;
    }
    ~TFailingAllocations()
    {
        allocationsLeft = -1;
        refusalsLeft = -1;
        countedAllocations = EAllocations::kAny;
    }
    TFailingAllocations(const TFailingAllocations&) = delete;
    TFailingAllocations& operator=(const TFailingAllocations&) = delete;
};

// checked: the allocation is of a nothrow form.
inline bool RefuseThisAllocation(bool checked = false)
{
    if (allocationsLeft < 0 || (countedAllocations == EAllocations::kChecked && !checked))
        return false;
    if (allocationsLeft == 0) {
        if (refusalsLeft == 0)
            return false;
        if (refusalsLeft > 0)
            --refusalsLeft;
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

// Calls call() with this thread's allocations refused as
// TFailingAllocations(allowed, refusals, counted) refuses them, catching a
// bad_alloc that leaves it.
template <class TCall>
TRefusedRun RunRefusing(int allowed, int refusals, EAllocations counted, TCall&& call)
{
    TRefusedRun run;
    const TFailingAllocations failing(allowed, refusals, counted);
    try {
        call();
    } catch (const std::bad_alloc&) {
        run.threw = true;
    }
    run.refused = allocationsRefused;
    return run;
}

// Every allocation from the allowed-th on refused.
template <class TCall>
TRefusedRun RunRefusingFrom(int allowed, TCall&& call)
{
    return RunRefusing(allowed, -1, EAllocations::kAny, call);
}

// Only the allowed-th (counted) allocation refused, as when one large
// request finds no memory and smaller ones still do.
template <class TCall>
TRefusedRun RunRefusingOnly(int allowed, TCall&& call, EAllocations counted = EAllocations::kAny)
{
    return RunRefusing(allowed, 1, counted, call);
}

// The two ways a sweep refuses at a point, as RunRefusing's refusals: every
// allocation from the point on, or only the one at it, as when one large
// request finds no memory and smaller ones still do.
struct TRefusalSweep {
    const char* what;
    int refusals;
};
inline constexpr TRefusalSweep kRefusalSweeps[] = {{"allocations allowed", -1}, {"only allocation refused", 1}};

// Allocations (of the counted kind) call() makes on this thread, run
// without a limit.
template <class TCall>
int CountAllocations(TCall&& call, EAllocations counted = EAllocations::kAny)
{
    constexpr int kUnlimited = 1 << 30;
    const TFailingAllocations counting(kUnlimited, -1, counted);
    call();
    return kUnlimited - allocationsLeft;
}

// Whether a developer asked, by VORN_EVERY_REFUSAL=1 in the environment,
// for sweeps at every allocation: a fault can hide between sampled points.
// Slow (a sweep's time grows with the square of its allocations), so
// never set in CI.
inline bool EveryRefusalPoint()
{
    const char* const every = std::getenv("VORN_EVERY_REFUSAL");
    return every != nullptr && every[0] != '\0' && !(every[0] == '0' && every[1] == '\0');
}

// About `points` limits from 0 to used, used included: where a sweep
// refuses allocations. Every limit from 0 to used when EveryRefusalPoint().
inline std::vector<int> RefusalPoints(int used, int points)
{
    std::vector<int> at;
    const int step = !EveryRefusalPoint() && used / points > 1 ? used / points : 1;
    for (int allowed = 0; allowed < used; allowed += step)
        at.push_back(allowed);
    at.push_back(used);
    return at;
}

// Where in a sweep a run refused, for a failure's message.
inline std::string RefusalPoint(const char* sweep, int at, int used)
{
    return std::string(sweep) + " " + std::to_string(at) + " of " + std::to_string(used);
}

} // namespace vorn::test
