#pragma once
// Page content of the canvas benchmarks: a layer painted in every tile, and
// translucent rectangles on the other layers.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace bench_support {

// Every tile of the layer painted, each pixel colour(x, y) of its position
// on the page.
template <class TColour>
void PaintTiles(vorn::TiledImage32& store, TColour colour)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            vorn::CImage32* tile = store.GetTile(col, row);
            if (!tile)
                continue;
            for (int y = 0; y < 128; ++y) {
                vorn::TBpp32* p = tile->PixelPtrFast(0, y);
                const auto gy = static_cast<std::uint32_t>(row * 128 + y);
                for (int x = 0; x < 128; ++x)
                    p[x] = colour(static_cast<std::uint32_t>(col * 128 + x), gy);
            }
        }
    }
}

// Every tile of the layer painted: colour from the position, alpha in bands
// of 0, 255 and partial values.
inline void PaintEveryTile(vorn::TiledImage32& store)
{
    PaintTiles(store, [](std::uint32_t gx, std::uint32_t gy) {
        const std::uint32_t band = (gx / 97 + gy / 89) % 4;
        const std::uint32_t a = band == 0 ? 0 : band == 1 ? 255 : (gx + gy * 3) & 0xff;
        return (a << 24) | (((gx * 7) & 0xff) << 16) | (((gy * 5) & 0xff) << 8) | ((gx + gy) & 0xff);
    });
}

} // namespace bench_support
