#include "engine/support/progress.h"

#include "engine/support/clock.h"

#include <atomic>
#include <cstdint>

namespace vorn {

namespace {

constexpr std::uint32_t kThrottleMs = 99;

// Reports may come from worker threads; relaxed atomics keep the shared state
// free of data races while a lost or doubled report stays harmless.
// Starts one window before the clock's zero so that the first report of the
// run is due at once, whenever the clock was first read.
std::atomic<int> lastReportMs{-static_cast<int>(kThrottleMs) - 1};
std::atomic<TProgressClock> throttleClock{&ElapsedMs};
std::atomic<int> stageCount{0};
std::atomic<int> stageIndex{0};

double ScaleToStage(double percent)
{
    const int count = stageCount.load(std::memory_order_relaxed);
    if (count == 0)
        return percent;
    // The stage width is an integer division: three stages start at 0, 33 and 66.
    return (100 / count) * stageIndex.load(std::memory_order_relaxed) + percent / count;
}

} // namespace

void TNumberVariant::SetNumber(double value)
{
    kind = kNumber;
    number = value;
}

void TNumberVariant::SetPair(int first, int second)
{
    kind = kPair;
    a = first;
    b = second;
}

void TNumberVariant::SetInt(int value)
{
    kind = kInt;
    c = value;
}

bool ProgressDue(int& nowOut)
{
    nowOut = static_cast<int>(throttleClock.load(std::memory_order_relaxed)());
    const std::uint32_t since = static_cast<std::uint32_t>(nowOut)
        - static_cast<std::uint32_t>(lastReportMs.load(std::memory_order_relaxed));
    if (since <= kThrottleMs)
        return false;
    lastReportMs.store(nowOut, std::memory_order_relaxed);
    return true;
}

int ReportProgress(TProgressCallback callback, int i, int n)
{
    int now = 0;
    if (!callback || !ProgressDue(now) || n == 0)
        return 1;
    TNumberVariant report;
    report.SetNumber(ScaleToStage(static_cast<double>(i) / n * 100.0));
    return callback(report);
}

int ReportProgressPercent(TProgressCallback callback, double percent)
{
    int now = 0;
    if (!callback || !ProgressDue(now))
        return 1;
    TNumberVariant report;
    report.SetNumber(ScaleToStage(percent));
    return callback(report);
}

int ReportProgressCount(TProgressCallback callback, int a, int b)
{
    int now = 0;
    if (!callback || !ProgressDue(now))
        return 1;
    TNumberVariant report;
    report.SetPair(a, b);
    return callback(report);
}

void SetProgressClock(TProgressClock clock)
{
    if (!clock)
        clock = &ElapsedMs;
    throttleClock.store(clock, std::memory_order_relaxed);
    lastReportMs.store(static_cast<int>(clock()) - static_cast<int>(kThrottleMs) - 1, std::memory_order_relaxed);
}

void SetProgressStage(int index, int count)
{
    stageIndex.store(index, std::memory_order_relaxed);
    stageCount.store(count, std::memory_order_relaxed);
}

void ClearProgressStage()
{
    stageIndex.store(0, std::memory_order_relaxed);
    stageCount.store(0, std::memory_order_relaxed);
}

} // namespace vorn
