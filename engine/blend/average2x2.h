#pragma once
// Means of 2 x 2 blocks behind the half-size reductions of the images. Each
// takes the top-left pixel of the block and the row stride in pixels and reads
// top-left, top-right, bottom-left and bottom-right.
#include "engine/support/pixel_types.h"

#include <cstddef>
#include <cstdint>

namespace vorn {

// Colour weighted by alpha, so transparent pixels do not darken the mean.
TBpp32 Average2x2Weighted32(const TBpp32* p, std::ptrdiff_t stride);
// Plain channel means, opaque result.
TBpp32 Average2x2_32(const TBpp32* p, std::ptrdiff_t stride);
TBpp64 Average2x2Weighted64(const TBpp64* p, std::ptrdiff_t stride);
TBpp64 Average2x2_64(const TBpp64* p, std::ptrdiff_t stride);
std::uint16_t Average2x2_16(const std::uint16_t* p, std::ptrdiff_t stride);
std::uint8_t Average2x2_8(const std::uint8_t* p, std::ptrdiff_t stride);

} // namespace vorn
