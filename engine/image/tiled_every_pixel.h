#pragma once
// A question asked of every pixel a store shows in the whole tiles an area
// touches: the walk the no-change checks share, up to the first pixel that
// fails, with nothing copied. An absent tile is asked through its fill, a
// held tile's part beyond the store's edge, never shown, not at all.
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_image_traits.h"
#include "engine/support/rect.h"

#include <algorithm>

namespace vorn {

template <class T, class TKeeps>
bool EveryTiledPixel(const TiledImage<T>& store, const TRect& area, TKeeps keeps)
{
    using Traits = TTiledTraits<T>;
    TRect r = area;
    r.ClipToSize(store.width, store.height);
    if (r.width <= 0 || r.height <= 0)
        return true;
    for (int row = r.y >> kTileShift; row <= (r.y + r.height - 1) >> kTileShift; ++row)
        for (int col = r.x >> kTileShift; col <= (r.x + r.width - 1) >> kTileShift; ++col) {
            const T* tile = store.FindTile(col, row);
            if (!tile) {
                if (!keeps(Traits::ReadFill(store.TileFill(col, row))))
                    return false;
                continue;
            }
            const int w = std::min(kTileSize, store.width - (col << kTileShift));
            const int h = std::min(kTileSize, store.height - (row << kTileShift));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!keeps(Traits::GetTilePixel(*tile, x, y)))
                        return false;
        }
    return true;
}

} // namespace vorn
