#pragma once
// The fast road of the Gaussian blur family: the work rectangle is copied
// out of the tiled layer into plain buffers, the passes run on them line by
// line over the filter threads with vector arithmetic, and the result goes
// back into the layer once. It gives exactly the pixels of the passes
// composed between tiled stores as the blur family's header describes them
// (the tests hold it to that), including the all-zero line skips.
//
// Exact integer quotients come from doubles: a quotient of two sums below
// 2^31 whose true value lies in 0..255 is one multiplication by a rounded
// reciprocal off, far less than the smallest gap 1 / divisor to the next
// integer, so adding a bias below that gap and truncating gives the integer
// quotient. Sums stay below 2^31 or the fast road declines the job.
//
// Included by gaussian_blur.cpp and the tests only.
#include "engine/filter/filter_context.h"

#include <cstdint>

namespace vorn::gauss_detail {

enum class EBlurResult {
    kDone,
    // Sums could leave 31 bits (huge radius or kernel): the caller composes
    // the passes between stores instead.
    kTooLarge,
    // Work memory could not be had: the layer is unchanged, or written in
    // part when a tile of its own could not be made.
    kNoMemory,
};

// kernel: the sampled kernel with standard deviation `radius`; otherwise
// six box passes of trunc(radius).
EBlurResult BlurRegion32(const TFilterContext& context, TiledImage32& layer, double radius, bool kernel);
EBlurResult BlurRegion8(const TFilterContext& context, TiledImage8& layer, double radius, bool kernel);

// trunc(numerator / denominator) for 0 <= numerator <= 255 x denominator,
// denominator < 2^31, the way the fast road computes it.
std::uint32_t ExactQuotient(std::int32_t numerator, std::int32_t denominator);

} // namespace vorn::gauss_detail
