#pragma once
// Pixel reads along one row of a tiled store without a row copy: the tile
// pointers and fill values of the row's tile row are looked up once, each
// pixel then costs one tile lookup (an absent tile reads as its fill). For
// the region finders, which read scattered pixels of a few rows at a time.
// The caller keeps x inside the store; the store must not gain or drop tiles
// while a reader of it is in use.
#include "engine/image/tiled_image.h"

namespace vorn {

template <class T>
class CTiledRowReader {
public:
    using Traits = TTiledTraits<T>;
    using Pixel = typename Traits::Pixel;

    // Invalid: reads nothing.
    CTiledRowReader() = default;
    // Row y of the store, 0 <= y < height; invalid for a store without grid.
    CTiledRowReader(const TiledImage<T>& store, int y)
    {
        if (!store.tiles || y < 0 || y >= store.height)
            return;
        const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(y >> kTileShift) * store.tilesAcross;
        tiles_ = store.tiles + first;
        fills_ = store.fills + first;
        yInTile_ = y & (kTileSize - 1);
    }
    bool Valid() const { return tiles_ != nullptr; }
    Pixel At(int x) const
    {
        const T* tile = tiles_[x >> kTileShift];
        return tile ? Traits::GetTilePixel(*tile, x & (kTileSize - 1), yInTile_)
                    : Traits::ReadFill(fills_[x >> kTileShift]);
    }

private:
    T* const* tiles_ = nullptr;
    const Pixel* fills_ = nullptr;
    int yInTile_ = 0;
};

} // namespace vorn
