#include "engine/support/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

namespace vorn {
namespace clock_test {

TEST(Clock_Elapsed, AdvancesWithTimeAndNeverGoesBack)
{
    // Waits for the clock under test to move 30 ms on, with the steady clock
    // as the referee: it must not stand still, nor run ahead of real time.
    const auto realBefore = std::chrono::steady_clock::now();
    const std::int64_t before = ElapsedMs();
    EXPECT_GE(before, 0);
    std::int64_t after = before;
    while (after < before + 30 && std::chrono::steady_clock::now() - realBefore < std::chrono::seconds(10)) {
        std::this_thread::yield();
        const std::int64_t next = ElapsedMs();
        ASSERT_GE(next, after);
        after = next;
    }
    const auto real = std::chrono::steady_clock::now() - realBefore;
    ASSERT_GE(after - before, 30) << "the clock stood still";
    EXPECT_GE(real, std::chrono::milliseconds(29));
    EXPECT_GE(ElapsedMs(), after);
}

TEST(Clock_Stopwatch, SlotsAccumulateAndSlotsAbove31AreIgnored)
{
    CStopwatch watch;
    ASSERT_EQ(watch.start.size(), 32u);
    ASSERT_EQ(watch.total.size(), 32u);
    for (int round = 0; round < 2; ++round) {
        watch.Start(31);
        watch.start[31] -= 20;  // pretend the slot started 20 ms ago
        EXPECT_GE(watch.Stop(31), 20 * (round + 1) - 1);
    }
    EXPECT_EQ(watch.Total(31), watch.total[31]);
    EXPECT_EQ(watch.Total(0), 0);

    watch.Start(40);
    EXPECT_EQ(watch.Stop(40), 0);
    EXPECT_EQ(watch.Total(40), 0);
    EXPECT_EQ(watch.start.size(), 32u);

    EXPECT_EQ(&GetStopwatch(), &GetStopwatch());
}

TEST(Clock_IntervalMeter, KeepsTheNewestTenIntervals)
{
    TIntervalMeter meter;
    meter.Stamp();
    for (int i = 0; i < 11; ++i) {
        meter.startMs -= 100 * i;  // pretend the stamp was i tenths of a second ago
        meter.RecordInterval();
        meter.Stamp();
    }
    ASSERT_EQ(meter.intervals.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_GE(meter.intervals[i], 100 * (i + 1));
        EXPECT_LT(meter.intervals[i], 100 * (i + 1) + 50);
    }
}

TEST(Clock_Average, IntegerMeanTruncatedWithoutOverflow)
{
    struct Case {
        std::vector<int> values;
        int mean;
    };
    for (const Case& c : {Case{{}, 0}, Case{{7}, 7}, Case{{1, 2}, 1}, Case{{-1, -2}, -1}, Case{{10, 20, 31}, 20},
                          Case{{INT_MAX, INT_MAX, INT_MAX}, INT_MAX}})
        EXPECT_EQ(AverageOfVector(c.values), c.mean);
}

}  // namespace clock_test
} // namespace vorn
