#pragma once
// A clock for the progress throttle that moves only when a test advances it,
// for one scope: a test passes the throttle window by advancing the clock
// instead of sleeping through it. The clock is shared by every thread, so a
// task or a progress callback (plain function pointers) may advance it too.
// The real clock comes back at the scope's end, even when an assertion
// leaves the test early.
#include "engine/support/progress.h"

#include <atomic>
#include <cstdint>

namespace vorn::test {

class TFakeProgressClock {
public:
    // The throttle window: a report this long after the last passed on is due.
    static constexpr int kWindowMs = 100;

    // Starts the fake clock with its throttle window open.
    TFakeProgressClock() { SetProgressClock(&Now); }
    ~TFakeProgressClock() { SetProgressClock(nullptr); }
    TFakeProgressClock(const TFakeProgressClock&) = delete;
    TFakeProgressClock& operator=(const TFakeProgressClock&) = delete;

    static void Advance(int ms) { now_.fetch_add(ms, std::memory_order_relaxed); }
    static void PassWindow() { Advance(kWindowMs); }
    static std::int64_t Now() { return now_.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::int64_t> now_{0};
};

} // namespace vorn::test
