// The lanes run over a pixel's sub-sample rows, kLanes at a time: an edge
// pixel has a handful of rows and there are few edge pixels per row, so the
// rows are where the work is. Built twice from lane_math.h: 4 lanes for the
// SSE2 baseline, 8 inside a target("avx2") function.
#include "engine/brush/dab_sub_samples.h"

#include "engine/blend/lane_math.h"
#include "engine/blend/normal_over_rows.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

// The pixels of the run to count, in order.
template <class TCount>
VORN_PIXEL_INLINE void ForEachCounted(const TSubSampleRun& run, TCount&& count)
{
    for (int i = 0; i < run.n; ++i) {
        if (i == run.skip0 && run.skip0 < run.skip1) {
            i = run.skip1 - 1;
            continue;
        }
        count(i, run.sx0 + i * run.s);
    }
}

template <int kLanes>
VORN_PIXEL_INLINE void CountLanes(const std::int32_t* limits, int rows, const TSubSampleRun& run, int* counts)
{
    using I = typename TLanes<kLanes>::I;
    const auto overlap = [&](I limit, I lo, I hi) {
        const I top = limit < hi ? limit : hi;
        const I bottom = -limit > lo ? -limit : lo;
        const I n = top - bottom + 1;
        return n > 0 ? n : I{};
    };
    const auto sum = [](I v) {
        int total = 0;
        for (int k = 0; k < kLanes; ++k)
            total += v[k];
        return total;
    };
    const int blocks = (rows + kLanes - 1) / kLanes;
    if (blocks == 1) {
        // The usual grids: one block of rows, kept in a register.
        I limit;
        std::memcpy(&limit, limits, sizeof limit);
        ForEachCounted(run, [&](int i, int sx0) { counts[i] = sum(overlap(limit, I{} + sx0, I{} + (sx0 + run.s - 1))); });
        return;
    }
    ForEachCounted(run, [&](int i, int sx0) {
        const I lo = I{} + sx0;
        const I hi = I{} + (sx0 + run.s - 1);
        I inside = {};
        for (int b = 0; b < blocks; ++b) {
            I limit;
            std::memcpy(&limit, limits + b * kLanes, sizeof limit);
            inside += overlap(limit, lo, hi);
        }
        counts[i] = sum(inside);
    });
}

} // namespace

void SubSampleCountsScalar(const std::int32_t* limits, int rows, const TSubSampleRun& run, int* counts)
{
    ForEachCounted(run, [&](int i, int sx0) {
        int inside = 0;
        for (int j = 0; j < rows; ++j)
            inside += std::max(std::min(limits[j], sx0 + run.s - 1) - std::max(-limits[j], sx0) + 1, 0);
        counts[i] = inside;
    });
}

__attribute__((flatten)) void SubSampleCountsSse2(const std::int32_t* limits, int rows, const TSubSampleRun& run,
                                                  int* counts)
{
    CountLanes<4>(limits, rows, run, counts);
}

__attribute__((target("avx2"), flatten)) void SubSampleCountsAvx2(const std::int32_t* limits, int rows,
                                                                   const TSubSampleRun& run, int* counts)
{
    CountLanes<8>(limits, rows, run, counts);
}

TSubSampleCountFn SubSampleCounts()
{
    static const TSubSampleCountFn fn = CpuHasAvx2() ? SubSampleCountsAvx2 : SubSampleCountsSse2;
    return fn;
}

} // namespace vorn
