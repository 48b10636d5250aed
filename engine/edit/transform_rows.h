#pragma once
// The resampling rows of the free transform's 32-bit quad filler: a span of
// `count` destination pixels whose source positions start at 16.16 (u, v)
// and step by (du, dv), sampled nearest, bilinearly or bicubically from a
// block of the source copied flat. The caller hands over only positions
// whose whole neighbourhood (the pixel (u >> 16, v >> 16), 2 x 2 from it, or
// 4 x 4 from one up and left of it) lies inside the block, so the rows test
// no bounds.
//
// Each result is the per-pixel sampler's: the bilinear alpha-weighted mean
// of bilinear.h (its span lives in flat_span.h) and the separable Keys cubic of CubicInterpolate32 (rows
// first, then the column of row results). Every kernel has a scalar build
// and an AVX2 build chosen at run time that give the same bytes (nearest
// takes the view's nearest rows, which choose their own build): the
// AVX2 build does the same single-precision operations in the same order,
// never fused, and its divisions are exact because every numerator stays
// below 2^24.
#include "engine/image/flat_span.h"

namespace vorn {

void NearestSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);
void BicubicSpan32Scalar(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);
void BicubicSpan32Avx2(const TFlatSource32& s, TBpp32* out, int count, int u, int v, int du, int dv);

// The fastest build on this processor.
TSpanSampler32 NearestSpan32();
TSpanSampler32 BicubicSpan32();

} // namespace vorn
