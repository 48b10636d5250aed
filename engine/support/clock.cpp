/*
 * One timer, started on first use, supplies the milliseconds from which the stopwatch slots and
 * the interval meter take differences. Start or Stamp has to come before the matching Stop or
 * RecordInterval, which subtract the stored start.
 */
#include "engine/support/clock.h"

#include <QElapsedTimer>

#include <numeric>

namespace vorn {

std::int64_t ElapsedMs()
{
    // A function-local static starts exactly once even when the first calls
    // race from several worker threads.
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

CStopwatch::CStopwatch()
    : start(kSlotCount, 0)
    , total(kSlotCount, 0)
{
}

void CStopwatch::Start(unsigned slot)
{
    if (slot < kSlotCount)
        start[slot] = static_cast<int>(ElapsedMs());
}

int CStopwatch::Stop(unsigned slot)
{
    if (slot >= kSlotCount)
        return 0;
    // The stored start stays, so a second Stop without a new Start counts from the same moment:
    // start 100, stops at 150 and 180 give 50, then 130.
    total[slot] += static_cast<int>(ElapsedMs()) - start[slot];
    return total[slot];
}

int CStopwatch::Total(unsigned slot) const
{
    return slot < kSlotCount ? total[slot] : 0;
}

CStopwatch& GetStopwatch()
{
    static CStopwatch* const stopwatch = new CStopwatch;
    return *stopwatch;
}

int AverageOfVector(const std::vector<int>& values)
{
    if (values.empty())
        return 0;
    // A 64-bit sum holds what would overflow an int.
    const std::int64_t sum = std::accumulate(values.begin(), values.end(), std::int64_t{0});
    return static_cast<int>(sum / static_cast<std::int64_t>(values.size()));
}

void TIntervalMeter::Stamp()
{
    startMs = static_cast<int>(ElapsedMs());
}

void TIntervalMeter::RecordInterval()
{
    intervals.push_back(static_cast<int>(ElapsedMs()) - startMs);
    if (intervals.size() > kMaxIntervals)
        intervals.erase(intervals.begin());
}

} // namespace vorn
