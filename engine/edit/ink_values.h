#pragma once
// How the editing commands turn a colour (0xAARRGGBB, straight alpha) into
// the ink of 8-bit layers and the selection (255 full ink) and into the bit
// of 1-bit layers. Which rule a command uses is its own: shapes and coverage
// take the plain channel average, fills, borders and gradients the weighted
// luminance.
#include "engine/support/pixel_types.h"
#include "engine/support/pixel_values.h"

#include <cstdint>

namespace vorn {

// (B + G + R) / 3.
inline int AverageOf(TBpp32 c)
{
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                 static_cast<std::uint8_t>(c >> 16)};
    return AverageRgb(bgr);
}

// 255 minus the luminance: black is full ink, white none.
inline std::uint8_t InkOfLuminance(TBpp32 c)
{
    return static_cast<std::uint8_t>(255 - LuminanceOf(c));
}

} // namespace vorn
