#pragma once
// TBpp32 words (0xAARRGGBB, straight alpha) into rows of bytes in red,
// green, blue order, as image files and the RGB formats of QImage keep them.
// Shared by the Qt image writers and the PNG writer.
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

// Three bytes a pixel; the alpha is dropped.
inline void WordsToRgbBytes(std::uint8_t* out, const TBpp32* words, int count)
{
    for (int x = 0; x < count; ++x) {
        const TBpp32 w = words[x];
        out[3 * x] = static_cast<std::uint8_t>(w >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(w >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(w);
    }
}

// Four bytes a pixel, the alpha last (255 when kOpaque).
template <bool kOpaque>
inline void WordsToRgbaBytes(std::uint8_t* out, const TBpp32* words, int count)
{
    for (int x = 0; x < count; ++x) {
        const TBpp32 w = words[x];
        out[4 * x] = static_cast<std::uint8_t>(w >> 16);
        out[4 * x + 1] = static_cast<std::uint8_t>(w >> 8);
        out[4 * x + 2] = static_cast<std::uint8_t>(w);
        out[4 * x + 3] = kOpaque ? std::uint8_t{0xff} : static_cast<std::uint8_t>(w >> 24);
    }
}

} // namespace vorn
