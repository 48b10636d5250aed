// The lanes run over the pixels to count, kLanes at a time, the left edge's
// and the right edge's side by side: a row of a small dab has a few edge
// pixels on each side, and adding up the sub-sample rows lane by lane needs
// no sum across lanes. Built twice from lane_math.h: 4 lanes for the SSE2
// baseline, 8 inside a target("avx2") function.
#include "engine/brush/dab_sub_samples.h"

#include "engine/blend/lane_math.h"
#include "engine/blend/normal_over_rows.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

using namespace lanes;

template <int kLanes>
VORN_PIXEL_INLINE void CountLanes(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run,
                                  int* counts)
{
    using I = typename TLanes<kLanes>::I;
    // Pixel e of those counted is e, or e + gap from the left edge's end on.
    const bool skips = run.skip0 < run.skip1;
    const int left = skips ? run.skip0 : run.n;
    const int gap = skips ? run.skip1 - run.skip0 : 0;
    const int total = run.n - gap;
    I lane, laneColumns;
    for (int k = 0; k < kLanes; ++k) {
        lane[k] = k;
        laneColumns[k] = k * run.s;
    }
    for (int e = 0; e < total; e += kLanes) {
        const I past = (lane + e) >= left;
        const I lo = laneColumns + (run.sx0 + e * run.s) + (past & (gap * run.s));
        const I hi = lo + (run.s - 1);
        I inside = {};
        for (int j = 0; j < rows; ++j) {
            const I limit = I{} + limits[j * stride];
            const I top = hi < limit ? hi : limit;
            const I bottom = lo > -limit ? lo : -limit;
            const I n = top - bottom + 1;
            inside += n > 0 ? n : I{};
        }
        const int m = std::min(kLanes, total - e);
        for (int k = 0; k < m; ++k) {
            const int i = e + k;
            counts[i < left ? i : i + gap] = inside[k];
        }
    }
}

} // namespace

void SubSampleCountsScalar(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run, int* counts)
{
    for (int i = 0; i < run.n; ++i) {
        if (i >= run.skip0 && i < run.skip1)
            continue;
        const int sx0 = run.sx0 + i * run.s;
        int inside = 0;
        for (int j = 0; j < rows; ++j) {
            const int limit = limits[j * stride];
            inside += std::max(std::min(limit, sx0 + run.s - 1) - std::max(-limit, sx0) + 1, 0);
        }
        counts[i] = inside;
    }
}

__attribute__((flatten)) void SubSampleCountsSse2(const std::int32_t* limits, int rows, int stride,
                                                  const TSubSampleRun& run, int* counts)
{
    CountLanes<4>(limits, rows, stride, run, counts);
}

__attribute__((target("avx2"), flatten)) void SubSampleCountsAvx2(const std::int32_t* limits, int rows, int stride,
                                                                   const TSubSampleRun& run, int* counts)
{
    CountLanes<8>(limits, rows, stride, run, counts);
}

TSubSampleCountFn SubSampleCounts()
{
    static const TSubSampleCountFn fn = CpuHasAvx2() ? SubSampleCountsAvx2 : SubSampleCountsSse2;
    return fn;
}

} // namespace vorn
