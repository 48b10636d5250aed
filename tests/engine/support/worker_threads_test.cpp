// Jobs handed to the engine's own threads: each runs exactly once, on a
// worker or, when none can take it, back on the caller; at most as many at
// once as allowed; and nothing crashes or stalls when memory runs out while
// a worker is made.
#include "engine/support/file_chores.h"
#include "engine/support/worker_threads.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/forked_outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn::worker_threads_test {

// Whether done() held within five seconds.
bool Within5s(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WorkerThreads, AtMostTheAllowedRunAtOnceAndEachJobRunsOnceInOrderOnOne)
{
    constexpr int kJobs = 24;
    for (const int most : {1, 2, 3}) {
        CWorkerThreads* const workers = CWorkerThreads::Make(4);
        ASSERT_NE(workers, nullptr);
        workers->SetMost(most);
        std::atomic<int> running{0};
        std::atomic<int> peak{0};
        std::array<std::atomic<int>, kJobs> runs{};
        std::mutex orderMutex;
        std::vector<int> order;
        for (int i = 0; i < kJobs; ++i) {
            std::function<void()> job = [&, i] {
                const int now = ++running;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                {
                    const std::lock_guard<std::mutex> lock(orderMutex);
                    order.push_back(i);
                }
                --running;
                ++runs[static_cast<std::size_t>(i)];
            };
            ASSERT_TRUE(workers->Post(job)) << "job " << i;
        }
        ASSERT_TRUE(Within5s([&] {
            return std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& r) { return r.load() >= 1; }) &&
                   workers->Busy() == 0;
        })) << "most " << most;
        for (int i = 0; i < kJobs; ++i)
            EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "most " << most << ", job " << i;
        EXPECT_LE(peak.load(), most);
        if (most == 1) {
            std::vector<int> expected(kJobs);
            for (int i = 0; i < kJobs; ++i)
                expected[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(order, expected);
        }
    }
}

// A file chore asked for in a process that has none running yet, with the
// asking thread's allocations refused from a point on: the chore must run
// once (on its thread or on the caller), and so must the next one. Each
// point in a child of its own, so that a crash or a stall inside a thread
// start is counted, not fatal, and every child makes the chores' thread
// anew.
TEST(WorkerThreads, AFileChoreThatMeetsNoMemoryStillRunsOnce)
{
    constexpr int kMostAllocations = 120;
    int wrong = 0;
    for (const int allowed : test::RefusalPoints(kMostAllocations, 40)) {
        const ::test::EForkedOutcome outcome = ::test::RunForked([allowed] {
            std::atomic<int> ran{0};
            const test::TRefusedRun run =
                test::RunRefusingFrom(allowed, [&ran] { RunFileChore([&ran] { ++ran; }); });
            if (run.threw || !Within5s([&ran] { return ran.load() == 1; }))
                return false;
            RunFileChore([&ran] { ++ran; });
            return Within5s([&ran] { return ran.load() == 2; });
        });
        if (outcome != ::test::EForkedOutcome::kPassed) {
            ++wrong;
            ADD_FAILURE() << "allocations allowed " << allowed << ": " << outcome;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace vorn::worker_threads_test
