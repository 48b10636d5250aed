// Handing jobs to the pool when memory runs out: the calling thread's
// allocations fail from the k-th on (every k until one that fails nothing,
// so every allocation a loop makes is met once), and the loop must still
// run every job exactly once, in order where it promises order, and throw
// nothing through callers that report failure by their result.
#include "engine/support/parallel_indices.h"
#include "tests/support/failing_new.h"
#include "tests/support/memory_cap.h"
#include "tests/support/multithreading_switch.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vorn::parallel_out_of_memory_test {

// Every thread the pool may have is made, and idle, before anything fails:
// the program uses its pool long before memory runs out, and Qt's pool does
// not survive a failure while it makes a thread. A start then hands its
// job to an idle thread or queues it, and only those steps can fail.
void FillThePool()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    std::atomic<int> arrived{0};
    for (int i = 0; i < threads; ++i)
        pool.start([&arrived, threads] {
            ++arrived;
            while (arrived.load() < threads)
                std::this_thread::yield();
        });
    while (arrived.load() < threads || pool.activeThreadCount() > 0)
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

// Jobs queued on the pool just before a memory cap is made, on threads that
// may still be starting: the cap holds only once they are done, so that no
// pool thread allocates while the cap takes the free heap (with no room for
// any new mapping) or starts under it, where a failed allocation ends the
// whole program.
TEST(ParallelOutOfMemory, AMemoryCapHoldsOnlyOncePoolJobsQueuedBeforeItAreDone)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int jobs = pool.maxThreadCount() + 2;
    std::atomic<int> finished{0};
    for (int i = 0; i < jobs; ++i)
        pool.start([&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
        });
    int finishedUnderCap = -1;
    int activeUnderCap = -1;
    {
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        finishedUnderCap = finished.load();
        activeUnderCap = pool.activeThreadCount();
    }
    pool.waitForDone();
    EXPECT_EQ(finishedUnderCap, jobs);
    EXPECT_EQ(activeUnderCap, 0);
}

} // namespace vorn::parallel_out_of_memory_test
