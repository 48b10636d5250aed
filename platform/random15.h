#pragma once
// The engine's 15-bit random generator: s = s * 214013 + 2531011, result
// (s >> 16) & 0x7fff, seed 1 at start. The engine's randomness (scatter,
// noise, jitter) was tuned for this exact sequence and range, so the C
// library's rand() (31 bits on this platform) must not stand in for it.
#include <atomic>
#include <cstdint>

namespace vorn {

constexpr int kRandom15Max = 32767;

class CRandom15 {
public:
    explicit CRandom15(std::uint32_t seed = 1)
        : state_(seed)
    {
    }

    // The next value, 0..32767. Safe to call from several threads: each call
    // advances the one sequence exactly once, in some order.
    int Next();
    void Seed(std::uint32_t seed);

private:
    std::atomic<std::uint32_t> state_;
};

// The process-wide generator, at seed 1 when the process starts.
CRandom15& EngineRandom();

// The next value of the process-wide generator, 0..32767.
int Random15();

} // namespace vorn
