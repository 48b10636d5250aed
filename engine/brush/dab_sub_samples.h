#pragma once
// The sub-sample counts of a small dab's edge pixels, for grids without
// steps across: pixel i of a run, whose sub-sample columns are
// [sx0 + i S, sx0 + i S + S - 1], has inside it, per sub-sample row j with
// half width limits[j * stride] (-1: none), the overlap of those columns
// with [-limit, limit]; counts[i] is the sum over the rows, for i in [0, n)
// outside [skip0, skip1) (a row's fully covered pixels, left as they are).
// The scalar twin and SSE2 / AVX2 lanes over the pixels, chosen at run
// time, give the same counts. Stateless and reentrant.
#include <cstdint>

namespace vorn {

// The sub-sample columns and the pixels to count of a run.
struct TSubSampleRun {
    int sx0 = 0;
    int s = 1;
    int n = 0;
    int skip0 = 0;
    int skip1 = 0;
};

using TSubSampleCountFn = void (*)(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run,
                                   int* counts);

void SubSampleCountsScalar(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run, int* counts);
void SubSampleCountsSse2(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run, int* counts);
void SubSampleCountsAvx2(const std::int32_t* limits, int rows, int stride, const TSubSampleRun& run, int* counts);
// The fastest build on this processor.
TSubSampleCountFn SubSampleCounts();

} // namespace vorn
