#pragma once
// One row of the 2:1 reduction of 32-bit straight-alpha pixels, in a scalar
// build and an AVX2 build chosen at run time that give the same bytes.
// Output pixel k is Average2x2Weighted32 of the block whose top-left pixel
// is top[2k] (bottom is the row below): colour weighted by alpha and
// truncated, alpha the truncated mean, 0 for a block of alpha 0.
//
// The AVX2 build takes eight outputs at a time; the weighted sums (below
// 2^18) and alpha sums (below 2^10) are exact in single floats, and their
// quotient, at most 255 and never closer than 1/1020 below the next integer,
// is taken as the weighted sum times the alpha sum's inverse, nudged up by
// less than that gap and more than the two roundings' error, and truncates
// to the integer quotient.
#include "engine/support/pixel_types.h"

namespace vorn {

using THalveRow32Fn = void (*)(const TBpp32* top, const TBpp32* bottom, TBpp32* out, int count);

void HalveRow32Scalar(const TBpp32* top, const TBpp32* bottom, TBpp32* out, int count);
void HalveRow32Avx2(const TBpp32* top, const TBpp32* bottom, TBpp32* out, int count);

// The fastest build on this processor.
THalveRow32Fn HalveRow32();

} // namespace vorn
