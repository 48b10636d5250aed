#pragma once
// A layer painted with values that differ from pixel to pixel and from seed
// to seed, so that a stale level, a missing tile or a picture from before a
// change reads as other values; and whether any of its levels is marked as
// left incomplete by refused memory.
#include "engine/document/manga_layer.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn::test {

inline std::uint32_t VariedValue(int x, int y, int seed)
{
    return static_cast<std::uint32_t>(x * 7 + y * 13 + seed) * 2654435761u >> 8;
}

// Opaque colours on a 32-bit layer, grey values on an 8-bit one, bits on a
// 1-bit one.
inline void PaintVaried(CMangaLayer& layer, const TRect& r, int seed)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t v = VariedValue(x, y, seed);
            if (layer.kind == kLayer32bpp)
                layer.store32.SetPixel(x, y, 0xff000000u | v);
            else if (layer.kind == kLayer8bpp)
                layer.store8.SetPixel(x, y, static_cast<TBpp8>(v));
            else
                layer.store1.SetPixel(x, y, static_cast<TBpp1>(v & 1));
        }
}

inline bool LevelsIncomplete(const CMangaLayer& layer)
{
    return layer.levels32.incomplete || layer.levels8.incomplete || layer.levels1.incomplete;
}

} // namespace vorn::test
