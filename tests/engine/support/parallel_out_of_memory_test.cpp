// Handing jobs to the pool when memory runs out: the calling thread's
// allocations fail from the k-th on (every k until one that fails nothing,
// so every allocation a loop makes is met once), and the loop must still
// run every job exactly once, in order where it promises order, and throw
// nothing through callers that report failure by their result.
#include "engine/support/parallel_indices.h"
#include "tests/support/failing_new.h"
#include "tests/support/forked_outcome.h"
#include "tests/support/memory_cap.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>
#include <vector>

namespace vorn::parallel_out_of_memory_test {

// Every worker the loops may have is made, and idle, before anything fails:
// the program uses its loops long before memory runs out. A start then hands
// its job to an idle worker or queues it, and only those steps can fail
// (making workers under refusal: the ThreadStarts test below).
void FillThePool()
{
    struct TArrivals {
        std::atomic<int> arrived{0};
        int expected = 0;
    } arrivals;
    arrivals.expected = IdealThreadCount() + 1;
    const std::vector<void*> items(static_cast<std::size_t>(arrivals.expected), &arrivals);
    ParallelRun(arrivals.expected, [](void* pointer) -> void* {
        auto& a = *static_cast<TArrivals*>(pointer);
        ++a.arrived;
        while (a.arrived.load() < a.expected)
            std::this_thread::yield();
        return nullptr;
    }, items);
    while (ParallelWorkersBusy() > 0)
        std::this_thread::yield();
}

constexpr int kJobs = 64;
constexpr int kWorkers = 8;
// More than any loop here allocates: the sweep must reach a k that fails
// nothing.
constexpr int kMostAllocations = 400;

TEST(ParallelOutOfMemory, EveryJobRunsOnceWhateverAllocationFails)
{
    const test::TMultithreading mode(true);
    FillThePool();
    std::vector<std::atomic<int>> runs(kJobs);
    bool reachedNoFailure = false;
    for (int allowed = 0; allowed <= kMostAllocations && !reachedNoFailure; ++allowed) {
        for (auto& r : runs)
            r = 0;
        const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] {
            ParallelForIndices(kJobs, kWorkers, [&](int, int i) { ++runs[static_cast<std::size_t>(i)]; });
        });
        ASSERT_FALSE(run.threw) << "allocations allowed " << allowed;
        for (int i = 0; i < kJobs; ++i)
            ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "job " << i << ", allocations allowed " << allowed;
        reachedNoFailure = run.refused == 0;
    }
    EXPECT_TRUE(reachedNoFailure) << "the loop made more than " << kMostAllocations << " allocations";
}

TEST(ParallelOutOfMemory, OrderedItemsAreConsumedInOrderWhateverAllocationFails)
{
    const test::TMultithreading mode(true);
    FillThePool();
    std::vector<std::atomic<int>> produced(kJobs);
    bool reachedNoFailure = false;
    for (int allowed = 0; allowed <= kMostAllocations && !reachedNoFailure; ++allowed) {
        for (auto& p : produced)
            p = 0;
        int consumedUpTo = 0;
        bool inOrder = true;
        bool completed = false;
        const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] {
            completed = ParallelOrdered(
                kJobs, kWorkers, 4, [&](int, int i) { ++produced[static_cast<std::size_t>(i)]; },
                [&](int i) {
                    inOrder = inOrder && i == consumedUpTo && produced[static_cast<std::size_t>(i)].load() == 1;
                    ++consumedUpTo;
                    return true;
                });
        });
        ASSERT_FALSE(run.threw) << "allocations allowed " << allowed;
        EXPECT_TRUE(completed) << "allocations allowed " << allowed;
        EXPECT_TRUE(inOrder) << "allocations allowed " << allowed;
        ASSERT_EQ(consumedUpTo, kJobs) << "allocations allowed " << allowed;
        for (int i = 0; i < kJobs; ++i)
            ASSERT_EQ(produced[static_cast<std::size_t>(i)].load(), 1) << "item " << i;
        reachedNoFailure = run.refused == 0;
    }
    EXPECT_TRUE(reachedNoFailure) << "the loop made more than " << kMostAllocations << " allocations";
}

// A loop whose items hold its workers when a memory cap is made: the cap
// holds only once no worker runs a job, so that no worker allocates while
// the cap takes the free heap (with no room for any new mapping).
TEST(ParallelOutOfMemory, AMemoryCapHoldsOnlyOnceTheWorkersAreIdle)
{
    const test::TMultithreading mode(true);
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one processor: no worker runs beside the caller";
    std::atomic<bool> open{false};
    std::thread caller([&open] {
        ParallelForIndices(ParallelThreadCount(), ParallelThreadCount(), [&open](int, int) {
            while (!open.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ParallelWorkersBusy() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    const bool held = ParallelWorkersBusy() > 0;
    std::thread opener([&open] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        open = true;
    });
    bool openUnderCap = false;
    if (held) {
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        openUnderCap = open.load();
    }
    opener.join();
    caller.join();
    ASSERT_TRUE(held) << "no worker took an item within 5 s";
    EXPECT_TRUE(openUnderCap) << "the cap held while a worker still ran its job";
}

} // namespace vorn::parallel_out_of_memory_test

namespace vorn::parallel_out_of_memory_test {
namespace thread_start {

// The workers a loop finds in a process that has just forked: none yet, or
// one made by an earlier loop of two workers; the loop makes the others.
enum class EWorkers { kNone, kOne };

// More than a loop that makes its workers allocates on the calling thread.
constexpr int kMostThreadStartAllocations = 240;

// Whether every worker let go of its job within the time given.
bool WorkersIdleWithin(std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (ParallelWorkersBusy() > 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const char* WorkersName(EWorkers workers)
{
    return workers == EWorkers::kNone ? "no workers yet" : "one worker";
}

void MakeWorkers(EWorkers workers)
{
    if (workers == EWorkers::kOne)
        ParallelForIndices(kJobs, 2, [](int, int) { std::this_thread::sleep_for(std::chrono::microseconds(50)); });
}

// Each job counts its runs; made before allocations fail.
struct TJobs {
    std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kJobs);
    std::vector<void*> items;

    TJobs()
    {
        for (auto& r : runs)
            items.push_back(&r);
    }
};

struct TLoop {
    const char* name;
    void (*run)(TJobs& jobs);
};

const TLoop kLoops[] = {
    {"ParallelForIndices",
     [](TJobs& jobs) {
         ParallelForIndices(kJobs, kWorkers, [&](int, int i) { ++jobs.runs[static_cast<std::size_t>(i)]; });
     }},
    {"ParallelFor",
     [](TJobs& jobs) {
         ParallelForThreaded(
             [](void* param) { ++*static_cast<std::atomic<int>*>(static_cast<TParallelFuncParam*>(param)->item); },
             jobs.items, nullptr);
     }},
};

bool EachRanOnce(std::vector<std::atomic<int>>& runs)
{
    bool once = true;
    for (auto& r : runs) {
        once = once && r.load() == 1;
        r = 0;
    }
    return once;
}

// Memory runs out while a loop has threads made for it. The loop must run
// every job once, and the loops after it must go on working. Each refusal
// point runs in a child process of its own, which starts with no worker
// thread: a pool that a failed start left broken can crash or stall the
// program well after the loop returned. Qt's pool is left without threads
// too, so that a loop on it would have to make them.
TEST(ParallelOutOfMemory, ThreadStartsThatMeetNoMemoryNeitherCrashNorLoseJobs)
{
    const test::TMultithreading mode(true);
    if (ParallelWorkersFor(kJobs, kWorkers) < 3)
        GTEST_SKIP() << "too few processors: a loop makes at most one worker";
    for (const EWorkers workers : {EWorkers::kNone, EWorkers::kOne}) {
        for (const TLoop& loop : kLoops) {
            TJobs jobs;
            for (const int allowed : test::RefusalPoints(kMostThreadStartAllocations, 60)) {
                (void)WorkersIdleWithin(std::chrono::seconds(5));
                const ::test::EForkedOutcome outcome = ::test::RunForked([&] {
                    MakeWorkers(workers);
                    const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { loop.run(jobs); });
                    // The last point must fail nothing: the sweep met every
                    // allocation of the loop.
                    if (run.threw || !EachRanOnce(jobs.runs) || (allowed == kMostThreadStartAllocations && run.refused > 0))
                        return false;
                    loop.run(jobs);
                    return EachRanOnce(jobs.runs) && WorkersIdleWithin(std::chrono::seconds(5));
                });
                EXPECT_EQ(outcome, ::test::EForkedOutcome::kPassed)
                    << loop.name << ", " << WorkersName(workers) << ", allocations allowed " << allowed;
            }
        }
    }
}

} // namespace thread_start
} // namespace vorn::parallel_out_of_memory_test
