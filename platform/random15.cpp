/*
 * Steps one atomic 32-bit state through a linear congruential sequence, with unsigned arithmetic
 * wrapping modulo 2^32.
 */
#include "platform/random15.h"

namespace vorn {

int CRandom15::Next()
{
    std::uint32_t current = state_.load(std::memory_order_relaxed);
    std::uint32_t next = 0;
    // A failed exchange reloads current, so the step is computed again from the newer state.
    do {
        next = current * 214013u + 2531011u;
    } while (!state_.compare_exchange_weak(current, next, std::memory_order_relaxed));
    // From state 1 the next state is 2745024, whose upper bits give 41.
    return static_cast<int>((next >> 16) & 0x7fffu);
}

void CRandom15::Seed(std::uint32_t seed)
{
    state_.store(seed, std::memory_order_relaxed);
}

CRandom15& EngineRandom()
{
    static CRandom15* const generator = new CRandom15(1);
    return *generator;
}

int Random15()
{
    return EngineRandom().Next();
}

} // namespace vorn
