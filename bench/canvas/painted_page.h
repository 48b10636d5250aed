#pragma once
// Page content of the canvas benchmarks: a layer painted in every tile, and
// translucent rectangles on the other layers.
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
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

// Where the layers above the paper put their rectangles: layer k holds one
// of `width` x `height` at (stepX * k, 400 * k), of a translucent colour of
// its own; the layer at `paintedLayer` (if any) is painted in every tile
// instead.
struct TLayerStack {
    int layers = 10;
    int stepX = 300;
    int width = 1200;
    int height = 900;
    int paintedLayer = -1;
};

// Adds the stack's layers above the paper; false when one could not be made.
inline bool AddLayerStack(vorn::CMangaDocument& doc, const TLayerStack& stack)
{
    for (int k = 1; k < stack.layers; ++k) {
        int index = 0;
        vorn::CMangaLayer* layer = doc.AddLayer32(&index, false);
        if (!layer)
            return false;
        if (k == stack.paintedLayer)
            PaintEveryTile(layer->store32);
        else
            (void)layer->store32.FillRect(stack.stepX * k, 400 * k, stack.width, stack.height,
                                          0x80000000u | (0x00131719u * k));
        vorn::NotifyLayerChanged(doc, *layer, true);
    }
    return true;
}

} // namespace bench_support
