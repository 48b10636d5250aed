#pragma once
// Spans of a block of 32-bit pixels held flat: `count` destination pixels
// whose source positions start at 16.16 (u, v) and step by (du, dv). The
// caller hands over only positions whose whole neighbourhood lies inside
// the block, so the spans test no bounds; every position of a span, and
// eight steps, must fit an int.
//
// The bilinear span gives the per-pixel sampler's bytes (BilinearAlphaMean32
// of bilinear.h at TBilinearWeights::Of) from the pixel (u >> 16, v >> 16)
// and its 2 x 2 neighbourhood, in a scalar build and an AVX2 build chosen at
// run time: the AVX2 build does the same single-precision operations in the
// same order, never fused, and its divisions are exact because every
// numerator stays below 2^24.
#include "engine/support/pixel_types.h"

#include <cstddef>

namespace vorn {

// Source pixel (x, y) lies at base[(y - top) * stride + (x - left)]; the
// block is width x height pixels.
struct TFlatSource32 {
    const TBpp32* base = nullptr;
    std::ptrdiff_t stride = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline const TBpp32* FlatPixel(const TFlatSource32& s, int x, int y)
{
    return s.base + static_cast<std::ptrdiff_t>(y - s.top) * s.stride + (x - s.left);
}

using TSpanSampler32 = void (*)(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);

void BilinearSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);
void BilinearSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);

// The fastest build on this processor.
TSpanSampler32 BilinearSpan32();

} // namespace vorn
