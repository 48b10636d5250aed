#include "engine/support/parallel.h"
#include "engine/support/parallel_indices.h"
#include "support/fake_progress_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {
namespace parallel_test {

void LetThrottleWindowPass()
{
    test::TFakeProgressClock::PassWindow();
}

std::atomic<int> ticks{0};

struct TRecordedTask {
    int takesMs = 0;  // on the progress throttle's clock
    int runs = 0;
    int slot = -1;
    int slotCount = -1;
    int serial = -1;
    int startTick = -1;
    int endTick = -1;
    std::thread::id thread;
};

void RecordTask(void* param)
{
    int slot = 0, slotCount = 0, serial = 0;
    auto* task = static_cast<TRecordedTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slotCount, serial));
    task->startTick = ticks++;
    test::TFakeProgressClock::Advance(task->takesMs);
    ++task->runs;
    task->slot = slot;
    task->slotCount = slotCount;
    task->serial = serial;
    task->thread = std::this_thread::get_id();
    task->endTick = ticks++;
}

std::vector<double> reports;
int reportAnswer = 1;

int RecordReport(TNumberVariant report)
{
    EXPECT_EQ(report.kind, TNumberVariant::kNumber);
    reports.push_back(report.number);
    return reportAnswer;
}

std::vector<void*> Pointers(std::vector<TRecordedTask>& tasks)
{
    std::vector<void*> items;
    for (TRecordedTask& task : tasks)
        items.push_back(&task);
    return items;
}

TEST(Parallel_For, RunsTwentyFiveItemsAsBatchesOfTwelveTwelveAndOne)
{
    struct Case {
        const char* name;
        int takesMs;
        int answer;
        std::vector<double> expectedReports;
    };
    // Batches slower than the throttle window report each time; fast batches
    // fall inside the window of the first report. An answer of 0 does not
    // stop the loop: its callers rely on every item having run.
    const std::vector<Case> cases = {
        {"slow batches", 105, 1, {0.0, 100.0 / 3, 200.0 / 3}},
        {"fast batches", 0, 1, {0.0}},
        {"callback asks to stop", 105, 0, {0.0, 100.0 / 3, 200.0 / 3}},
    };
    ASSERT_TRUE(IsMultithreadingEnabled());
    const test::TFakeProgressClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LetThrottleWindowPass();
        reports.clear();
        reportAnswer = c.answer;
        std::vector<TRecordedTask> tasks(25);
        for (TRecordedTask& task : tasks)
            task.takesMs = c.takesMs;

        ParallelFor(RecordTask, Pointers(tasks), RecordReport);

        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(tasks[i].runs, 1) << i;
            EXPECT_EQ(tasks[i].slot, i % 12) << i;
            EXPECT_EQ(tasks[i].slotCount, 12) << i;
            EXPECT_EQ(tasks[i].serial, 1000000 + i) << i;
        }
        // A batch starts only when every task of the one before has finished.
        for (int b = 0; b < 2; ++b) {
            int lastEnd = -1;
            for (int i = b * 12; i < b * 12 + 12; ++i)
                lastEnd = std::max(lastEnd, tasks[i].endTick);
            const int nextEnd = std::min(25, (b + 2) * 12);
            for (int i = (b + 1) * 12; i < nextEnd; ++i)
                EXPECT_GT(tasks[i].startTick, lastEnd) << "batch " << b + 1 << " item " << i;
        }
        ASSERT_EQ(reports.size(), c.expectedReports.size());
        for (std::size_t r = 0; r < reports.size(); ++r)
            EXPECT_NEAR(reports[r], c.expectedReports[r], 1e-9) << r;
    }
    reportAnswer = 1;
}

TEST(Parallel_For, SerialFormRunsInOrderOnTheCallingThreadWithSlotZero)
{
    const test::TFakeProgressClock clock;
    SetMultithreadingEnabled(false);
    LetThrottleWindowPass();
    reports.clear();
    std::vector<TRecordedTask> tasks(5);

    ParallelFor(RecordTask, Pointers(tasks), RecordReport);
    SetMultithreadingEnabled(true);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tasks[i].runs, 1);
        EXPECT_EQ(tasks[i].slot, 0);
        EXPECT_EQ(tasks[i].slotCount, 12);
        EXPECT_EQ(tasks[i].serial, 3000000 + i);
        EXPECT_EQ(tasks[i].thread, std::this_thread::get_id());
        if (i > 0) {
            EXPECT_GT(tasks[i].startTick, tasks[i - 1].endTick);
        }
    }
    // Reported after every item; all but the first fall in its throttle window.
    EXPECT_EQ(reports, std::vector<double>{0.0});
}

TEST(Parallel_For, EmptyListAndNullCallbackRunNothingAndReportNothing)
{
    const test::TFakeProgressClock clock;
    LetThrottleWindowPass();
    reports.clear();
    ParallelFor(RecordTask, {}, RecordReport);
    EXPECT_TRUE(reports.empty());

    std::vector<TRecordedTask> tasks(13);
    ParallelFor(RecordTask, Pointers(tasks), nullptr);
    for (const TRecordedTask& task : tasks)
        EXPECT_EQ(task.runs, 1);
}

// A band job as the engine's filters cut it: each item owns rows of one
// shared buffer and counts its writes there.
struct TBandItem {
    std::vector<int>* rows = nullptr;
    TRowBand band;
    std::thread::id thread;
    int runs = 0;
};

void* FillBand(void* item)
{
    auto* band = static_cast<TBandItem*>(item);
    ++band->runs;
    band->thread = std::this_thread::get_id();
    for (int y = band->band.top; y < band->band.top + band->band.rows; ++y)
        ++(*band->rows)[y];
    return nullptr;
}

TEST(Parallel_Run, RunsEachPreparedItemOnceOnDisjointRows)
{
    struct Case {
        int n;
        int itemCount;
        int height;
        bool runs;
    };
    // n above 12 runs too: the futures are not held in a fixed twelve slots.
    for (const Case& c : {Case{1, 1, 300, true}, Case{2, 2, 129, true}, Case{8, 8, 1000, true},
                          Case{12, 12, 997, true}, Case{16, 16, 1000, true}, Case{3, 5, 300, true},
                          Case{3, 2, 300, false}, Case{0, 4, 300, false}, Case{-1, 4, 300, false}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " items " << c.itemCount);
        std::vector<int> rows(c.height, 0);
        const int bands = std::max(c.n, 1);
        std::vector<TBandItem> items(c.itemCount);
        std::vector<void*> pointers;
        for (int i = 0; i < c.itemCount; ++i) {
            items[i].rows = &rows;
            items[i].band = RowBand(c.height, bands, i);
            pointers.push_back(&items[i]);
        }

        ParallelRun(c.n, FillBand, pointers);

        for (int i = 0; i < c.itemCount; ++i)
            EXPECT_EQ(items[i].runs, c.runs && i < c.n ? 1 : 0) << i;
        const int expectedCount = c.runs ? 1 : 0;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), expectedCount), c.height);
        if (c.n == 1) {
            EXPECT_EQ(items[0].thread, std::this_thread::get_id());
        }
    }
    ParallelRun(2, nullptr, {nullptr, nullptr});  // a null function is refused
}

// Every worker of the engine held busy until Release(): a loop of one item
// more than there can be workers, on a thread of its own, whose items wait
// for the release; its own thread's item waits too, so every other item
// has to be on a worker.
class THeldWorkers {
public:
    THeldWorkers()
    {
        holder_ = std::thread([this] {
            const std::vector<void*> items(static_cast<std::size_t>(threads_ + 1), this);
            ParallelRun(threads_ + 1, [](void* self) -> void* {
                static_cast<THeldWorkers*>(self)->Hold();
                return nullptr;
            }, items);
        });
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [&] { return held_ == threads_ + 1; });
    }
    ~THeldWorkers() { Release(); }
    THeldWorkers(const THeldWorkers&) = delete;
    THeldWorkers& operator=(const THeldWorkers&) = delete;

    // Returns once the holding loop is done.
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        if (holder_.joinable())
            holder_.join();
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++held_;
        arrived_.notify_all();
        released_.wait(lock, [&] { return release_; });
    }

    const int threads_ = IdealThreadCount();
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable released_;
    int held_ = 0;
    bool release_ = false;
    std::thread holder_;
};

// Returns once no worker runs a job.
void WaitForIdleWorkers()
{
    while (ParallelWorkersBusy() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Every pool thread is held busy until the loops return: the calling thread
// must then run every item itself, each exactly once, rather than wait for
// tasks no thread will start (as when the system cannot give the pool a
// thread). The held tasks, started later, find their items taken.
TEST(Parallel_Run, ItemsNoPoolThreadStartsRunOnTheCallingThread)
{
    THeldWorkers held;

    std::vector<int> rows(64, 0);
    std::vector<TBandItem> items(4);
    std::vector<void*> pointers;
    for (int i = 0; i < 4; ++i) {
        items[i].rows = &rows;
        items[i].band = RowBand(64, 4, i);
        pointers.push_back(&items[i]);
    }
    ParallelRun(4, FillBand, pointers);
    std::atomic<int> loopRuns{0};
    ParallelRunWithCaller(3, [](void* item) -> void* {
        ++*static_cast<std::atomic<int>*>(item);
        return nullptr;
    }, {&loopRuns, &loopRuns, &loopRuns});
    held.Release();

    for (const TBandItem& item : items) {
        EXPECT_EQ(item.runs, 1);
        EXPECT_EQ(item.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 64);
    EXPECT_EQ(loopRuns.load(), 3);
}

// The calling thread's item throws while a pool thread still runs another
// that works on the caller's data: the exception reaches the caller only
// once that item is done, and it is the exception the item threw.
struct TThrowingRunItem {
    std::atomic<int>* started = nullptr;
    std::atomic<int>* running = nullptr;
    bool onCaller = false;
};

void* RunOrThrow(void* pointer)
{
    auto& item = *static_cast<TThrowingRunItem*>(pointer);
    if (item.onCaller) {
        for (int waited = 0; item.started->load() == 0 && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("the caller's item failed");
    }
    ++*item.running;
    ++*item.started;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    --*item.running;
    return nullptr;
}

TEST(Parallel_Run, AnItemThatThrowsOnTheCallerEndsTheLoopOnlyOncePoolItemsAreDone)
{
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one thread: no pool item runs beside the caller";
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    TThrowingRunItem items[2] = {{&started, &running, true}, {&started, &running, false}};
    int runningWhenCaught = -1;
    try {
        ParallelRun(2, RunOrThrow, {&items[0], &items[1]});
    } catch (const std::runtime_error& error) {
        runningWhenCaught = running.load();
        EXPECT_STREQ(error.what(), "the caller's item failed");
    }
    WaitForIdleWorkers();
    ASSERT_EQ(started.load(), 1) << "the pool item never started; nothing was checked";
    EXPECT_EQ(runningWhenCaught, 0);
}

// Items of which the odd ones throw when a pool thread runs them; the even
// ones take a little longer, so that they are often still running when an
// odd one throws. Items on the calling thread only count.
struct TPoolThrowRound {
    std::thread::id caller;
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    std::mutex mutex;
    std::vector<std::string> thrown;  // messages, under the mutex
};

struct TPoolThrowItem {
    TPoolThrowRound* round = nullptr;
    int index = 0;
};

void* RunOrThrowOnPool(void* pointer)
{
    const auto& item = *static_cast<TPoolThrowItem*>(pointer);
    TPoolThrowRound& round = *item.round;
    if (std::this_thread::get_id() == round.caller) {
        // The caller's own item gives the pool a moment to take the others.
        for (int waited = 0; item.index == 0 && round.started.load() == 0 && waited < 1000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nullptr;
    }
    ++round.started;
    ++round.running;
    if (item.index % 2 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --round.running;
    if (item.index % 2 == 1) {
        const std::string message = "pool item " + std::to_string(item.index) + " failed";
        {
            const std::lock_guard<std::mutex> lock(round.mutex);
            round.thrown.push_back(message);
        }
        throw std::runtime_error(message);
    }
    return nullptr;
}

// Before, an item that threw on a pool thread ended the whole program.
TEST(Parallel_Run, AnItemThatThrowsOnAPoolThreadReachesTheCallerOnceStartedItemsAreDone)
{
    if (ParallelThreadCount() < 2)
        GTEST_SKIP() << "one thread: no item runs on the pool";
    constexpr int kItems = 6;
    int poolThrows = 0;
    for (int r = 0; r < 200; ++r) {
        SCOPED_TRACE(r);
        TPoolThrowRound round;
        round.caller = std::this_thread::get_id();
        TPoolThrowItem items[kItems];
        std::vector<void*> pointers;
        for (int i = 0; i < kItems; ++i) {
            items[i] = {&round, i};
            pointers.push_back(&items[i]);
        }
        std::string caught;
        int runningWhenCaught = -1;
        try {
            ParallelRun(kItems, RunOrThrowOnPool, pointers);
        } catch (const std::runtime_error& error) {
            caught = error.what();
            runningWhenCaught = round.running.load();
        }
        const std::lock_guard<std::mutex> lock(round.mutex);
        if (round.thrown.empty()) {
            EXPECT_TRUE(caught.empty()) << caught;
            continue;
        }
        ++poolThrows;
        EXPECT_NE(std::find(round.thrown.begin(), round.thrown.end(), caught), round.thrown.end()) << caught;
        EXPECT_EQ(runningWhenCaught, 0);
    }
    ASSERT_GT(poolThrows, 0) << "no pool thread ran a throwing item; nothing was checked";
}

// Every pool thread but the one that throws is held busy, so that items are
// still queued when the exception is recorded: none of them may start.
TEST(Parallel_Run, ItemsNotStartedWhenAnItemThrowsAreSkipped)
{
    const int threads = IdealThreadCount();
    if (ParallelThreadCount() < 2 || threads < 2)
        GTEST_SKIP() << "one thread: no item runs on the pool";
    struct TShared {
        int threads = 0;
        std::mutex mutex;
        std::condition_variable changed;
        bool threw = false;
        bool released = false;
        int ran = 0;
    } shared;
    shared.threads = threads;
    struct TItem {
        TShared* shared;
        int index;
    };
    const int n = threads + 4;
    std::vector<TItem> items;
    for (int i = 0; i < n; ++i)
        items.push_back({&shared, i});
    std::vector<void*> pointers;
    for (TItem& item : items)
        pointers.push_back(&item);

    bool caught = false;
    try {
        ParallelRun(n, [](void* pointer) -> void* {
            const auto& item = *static_cast<TItem*>(pointer);
            TShared& s = *item.shared;
            std::unique_lock<std::mutex> lock(s.mutex);
            if (item.index == 0) {
                (void)s.changed.wait_for(lock, std::chrono::seconds(5), [&] { return s.threw; });
                // The thread that threw has gone idle once it has taken
                // every queued item: then all of them met the exception.
                lock.unlock();
                for (int waited = 0; ParallelWorkersBusy() >= s.threads && waited < 5000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                lock.lock();
                s.released = true;
                s.changed.notify_all();
                return nullptr;
            }
            ++s.ran;
            if (item.index == 1) {
                s.threw = true;
                s.changed.notify_all();
                throw std::runtime_error("item 1 failed");
            }
            s.changed.wait(lock, [&] { return s.released; });
            return nullptr;
        }, pointers);
    } catch (const std::runtime_error&) {
        caught = true;
    }
    WaitForIdleWorkers();
    ASSERT_TRUE(shared.threw) << "the pool never ran the throwing item; nothing was checked";
    EXPECT_TRUE(caught);
    // Each pool thread held at most one item when the exception was
    // recorded (the one that threw took none after it), so no more can have
    // run; had the queued items gone on, all n - 1 would have. Which ones
    // started is not asked: a thread that took its item just before the
    // throw may reach the item's first line only after the release.
    EXPECT_LE(shared.ran, threads);
}

TEST(Parallel_Run, RowBandsCoverTheRowsTopToBottomTallerFirst)
{
    struct Case {
        int height;
        int count;
        std::vector<TRowBand> bands;
    };
    for (const Case& c : {Case{10, 3, {{0, 4}, {4, 3}, {7, 3}}}, Case{12, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 3}}},
                          Case{2, 3, {{0, 1}, {1, 1}, {2, 0}}}, Case{1000, 1, {{0, 1000}}}}) {
        for (int i = 0; i < c.count; ++i) {
            const TRowBand band = RowBand(c.height, c.count, i);
            EXPECT_EQ(band.top, c.bands[i].top) << c.height << "/" << c.count << " band " << i;
            EXPECT_EQ(band.rows, c.bands[i].rows) << c.height << "/" << c.count << " band " << i;
        }
    }
    EXPECT_EQ(RowBand(10, 3, 3).rows, 0);
    EXPECT_EQ(RowBand(10, 0, 0).rows, 0);

    // Images of one tile row or less run on the caller's thread.
    EXPECT_EQ(RowBandCount(128), 1);
    EXPECT_LE(RowBandCount(129), 12);
}

}  // namespace parallel_test
} // namespace vorn
