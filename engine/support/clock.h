#pragma once
// The engine's one millisecond clock and the small timers built on it. Every
// millisecond value in the engine (progress throttle, stroke sample times,
// the scripts' clock) comes from ElapsedMs, so they can be compared freely.
#include <cstdint>
#include <vector>

namespace vorn {

// Milliseconds since the first call in the process; the first call starts
// the clock. Safe to call from any thread.
std::int64_t ElapsedMs();

// Accumulating timers in 32 numbered slots. Slots above 31 are ignored.
// GUI thread only.
class CStopwatch {
public:
    static constexpr unsigned kSlotCount = 32;

    CStopwatch();

    void Start(unsigned slot);
    // Adds the time since the slot's Start to its total; returns the new total.
    int Stop(unsigned slot);
    int Total(unsigned slot) const;

    std::vector<int> start;
    std::vector<int> total;
};

// The program-wide stopwatch, created on first use and never destroyed.
CStopwatch& GetStopwatch();

// Integer mean of the values (truncated), 0 for an empty vector.
int AverageOfVector(const std::vector<int>& values);

// The last few intervals between a stamp and the following recordings.
struct TIntervalMeter {
    static constexpr std::size_t kMaxIntervals = 10;

    std::vector<int> intervals;
    int startMs = 0;

    void Stamp();
    // Appends the time since the last Stamp, keeping only the newest ten.
    void RecordInterval();
};

} // namespace vorn
