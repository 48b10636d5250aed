#pragma once
// Progress reports of long operations. One throttle is shared by every
// callback and every thread: a report less than 100 ms after the last one
// passed on is swallowed, so loops may report on every row.
//
// The throttle reads ElapsedMs unless another clock is set (tests set one
// they advance by hand, so they need not wait for the window to pass).
//
// A null callback reports nothing. A callback answers 1 to go on and 0 to
// ask the operation to stop; every report function gives the callback's
// answer when the report was passed on, else 1.

#include <cstdint>

namespace vorn {

// The value handed to a progress callback.
struct TNumberVariant {
    enum Kind { kNumber = 0, kPair = 1, kInt = 2 };

    int kind = kNumber;
    double number = 0.0;
    int a = 0;
    int b = 0;
    int c = 0;

    void SetNumber(double value);
    void SetPair(int first, int second);
    void SetInt(int value);
};

using TProgressCallback = int (*)(TNumberVariant report);

// Reports i of n as a percentage (scaled into the current stage). n == 0
// reports nothing, though it still takes the throttle window.
int ReportProgress(TProgressCallback callback, int i, int n);
int ReportProgressPercent(TProgressCallback callback, double percent);
// Reports the pair a of b, never stage-scaled.
int ReportProgressCount(TProgressCallback callback, int a, int b);

// True when a report would pass the throttle now, and then counts as one;
// nowOut receives the clock value read.
bool ProgressDue(int& nowOut);

// The throttle's clock in milliseconds. Must be safe to call from any thread.
using TProgressClock = std::int64_t (*)();
// Makes the throttle read clock (nullptr: ElapsedMs again) and opens its
// window, so the first report read on the new clock is passed on.
void SetProgressClock(TProgressClock clock);

// Later percentage reports cover stage index of count equal stages until
// cleared. The stage is program-wide and outlives the operation that set it.
void SetProgressStage(int index, int count);
void ClearProgressStage();

} // namespace vorn
