#pragma once
// The parameters of one round dab, one record shape in four widths: the
// first two fields take the width of the target's pixel and channel. The
// segment renderers fill them; the dab renderers only read them. One-bit
// targets use TDabParams8 (bit 0 of value sets or clears the pixel).
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

template <class TValue, class TOpacity>
struct TDabParamsOf {
    // What a fully covered pixel receives: a level (8, 16 bits) or a colour
    // (32, 64 bits).
    TValue value{};
    // Coverage at full strength (255 or 65535 opaque); the soft profile's
    // scale.
    TOpacity opacity = static_cast<TOpacity>(~TOpacity{});
    // Value targets: keep the larger of old and new coverage.
    std::uint8_t maximumMode = 0;
    // Edge pixels keep their fractional coverage; off: on or off at half.
    std::uint8_t antialias = 1;
    // Sub-pixel units per pixel (S) of the edge test and the steps between
    // sub-samples across and down; the steps must be at least 1.
    int subSamples = 16;
    int subStepX = 1;
    int subStepY = 1;
    // Colour targets: 0 blends the colour keeping the pixel's alpha, 1
    // paints over (alpha accumulates).
    std::uint8_t alphaOver = 1;
    // Value targets: 0 moves toward value by the coverage, 1 unites the old
    // and the new coverage.
    std::uint8_t unite = 0;
    std::uint8_t softEdge = 0;
    // Soft-edge hardness, limited to 1..100 by the profile.
    double hardness = 1.0;
    // Threshold the coverage against the noise table.
    std::uint8_t grain = 0;
};

using TDabParams8 = TDabParamsOf<TBpp8, std::uint8_t>;
using TDabParams16 = TDabParamsOf<TBpp16, std::uint16_t>;
using TDabParams32 = TDabParamsOf<TBpp32, std::uint8_t>;
using TDabParams64 = TDabParamsOf<TBpp64, std::uint16_t>;

} // namespace vorn
