// Jobs shared out from one counter, and jobs produced on many threads but
// consumed in order: every job runs once, worker numbers name distinct
// tasks, the calling thread takes part and alone reports progress, the
// consumer sees items in order and never more than the window ahead, and a
// consumer that stops ends the loop.
#include "engine/support/parallel_indices.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorn {
namespace parallel_indices_test {

using test::TMultithreading;

// Gives up the time slice a few times: the job's worker falls behind, so the
// others take jobs and produce items out of order, with nothing waited for.
void FallBehind()
{
    for (int i = 0; i < 64; ++i)
        std::this_thread::yield();
}

std::thread::id reportingThread;
std::atomic<int> reportsFromOtherThreads{0};

int CountReport(TNumberVariant)
{
    if (std::this_thread::get_id() != reportingThread)
        ++reportsFromOtherThreads;
    return 1;
}

TEST(Parallel_Indices, EveryJobOnceOnDistinctWorkersWithTheCallerAmongThem)
{
    for (const bool threads : {false, true}) {
        const TMultithreading mode(threads);
        const int count = 200;
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> threadOf(TParallelFuncParam::kSlotCount);
        std::mutex mutex;
        std::set<std::pair<int, std::thread::id>> workers;
        reportingThread = std::this_thread::get_id();
        reportsFromOtherThreads = 0;
        ParallelForIndices(
            count, TParallelFuncParam::kSlotCount,
            [&](int worker, int i) {
                ++runs[static_cast<std::size_t>(i)];
                if (i % 3 == 0)
                    FallBehind();
                const std::lock_guard<std::mutex> lock(mutex);
                workers.insert({worker, std::this_thread::get_id()});
            },
            CountReport);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "job " << i;
        std::set<int> numbers;
        std::set<std::thread::id> threadIds;
        for (const auto& [worker, thread] : workers) {
            numbers.insert(worker);
            threadIds.insert(thread);
            EXPECT_GE(worker, 0);
            EXPECT_LT(worker, ParallelWorkersFor(count, TParallelFuncParam::kSlotCount));
            if (worker == 0) {
                EXPECT_EQ(thread, std::this_thread::get_id()) << "worker 0 is the calling thread";
            }
        }
        EXPECT_EQ(numbers.size(), threadIds.size()) << "one thread per worker number";
        EXPECT_EQ(reportsFromOtherThreads.load(), 0);
        if (!threads) {
            EXPECT_EQ(numbers, std::set<int>{0});
        }
    }
}

TEST(Parallel_Ordered, ConsumesInOrderWithinTheWindowAndStopsWhenAsked)
{
    const struct {
        bool threads;
        int count;
        int window;
        int stopAt;
    } cases[] = {{true, 300, 7, -1}, {true, 300, 1, -1}, {true, 300, 16, 120}, {false, 50, 4, 10},
                 {true, 0, 8, -1},   {true, 3, 64, -1}};
    for (const auto& c : cases) {
        const TMultithreading mode(c.threads);
        std::vector<int> held(static_cast<std::size_t>(std::max(c.window, 1)), -1);
        std::vector<std::atomic<int>> produced(static_cast<std::size_t>(c.count));
        std::vector<int> consumed;
        std::atomic<int> overrun{0};
        std::atomic<int> lastConsumed{-1};
        const std::thread::id caller = std::this_thread::get_id();
        const bool done = ParallelOrdered(
            c.count, TParallelFuncParam::kSlotCount, c.window,
            [&](int, int i) {
                if (i > lastConsumed.load() + c.window)
                    ++overrun;
                if (i % 5 == 0)
                    FallBehind();
                held[static_cast<std::size_t>(i % c.window)] = i;
                ++produced[static_cast<std::size_t>(i)];
            },
            [&](int i) {
                EXPECT_EQ(std::this_thread::get_id(), caller) << "items are consumed on the calling thread";
                EXPECT_EQ(held[static_cast<std::size_t>(i % c.window)], i) << "the slot holds its own item";
                consumed.push_back(i);
                lastConsumed = i;
                return i != c.stopAt;
            });
        const int expected = c.stopAt < 0 ? c.count : c.stopAt + 1;
        EXPECT_EQ(done, c.stopAt < 0);
        ASSERT_EQ(static_cast<int>(consumed.size()), expected) << "window " << c.window;
        for (int i = 0; i < expected; ++i)
            EXPECT_EQ(consumed[static_cast<std::size_t>(i)], i);
        for (int i = 0; i < c.count; ++i) {
            const int runs = produced[static_cast<std::size_t>(i)].load();
            if (i < expected) {
                EXPECT_EQ(runs, 1) << "item " << i;
            } else {
                EXPECT_LE(runs, 1) << "item " << i;
            }
        }
        EXPECT_EQ(overrun.load(), 0) << "no item produced more than the window ahead";
    }
}

// A producer or consumer that throws, here when memory runs out part way:
// the exception reaches the caller, nothing is consumed after it, and no
// worker waits on for an item that will never come. Producers throw on any
// worker, pool threads included, where the exception used to end the whole
// program.
TEST(Parallel_Ordered, AnExceptionOfEitherSideReachesTheCallerAndStopsEveryWorker)
{
    const struct {
        const char* name;
        bool inProduce;
        int throwAt;
    } cases[] = {{"producer", true, 37}, {"producer at the start", true, 0}, {"consumer", false, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            const TMultithreading mode(true);
            std::vector<int> consumed;
            bool caught = false;
            try {
                (void)ParallelOrdered(
                    200, TParallelFuncParam::kSlotCount, 8,
                    [&](int, int i) {
                        if (i % 3 == 0)
                            FallBehind();
                        if (c.inProduce && i == c.throwAt)
                            throw std::runtime_error("produce");
                    },
                    [&](int i) {
                        if (!c.inProduce && i == c.throwAt)
                            throw std::runtime_error("consume");
                        consumed.push_back(i);
                        return true;
                    });
            } catch (const std::runtime_error& error) {
                caught = true;
                EXPECT_STREQ(error.what(), c.inProduce ? "produce" : "consume");
            }
            EXPECT_TRUE(caught);
            ASSERT_LE(static_cast<int>(consumed.size()), c.throwAt);
            for (std::size_t k = 0; k < consumed.size(); ++k)
                EXPECT_EQ(consumed[k], static_cast<int>(k));
            if (!c.inProduce) {
                EXPECT_EQ(static_cast<int>(consumed.size()), c.throwAt);
            }
        }
    }
}

} // namespace parallel_indices_test
} // namespace vorn
