#pragma once
// The memory a tiled store holds, as distinct from what it shows: a
// position compacted to a fill value holds no tile and still has content,
// so memory reports count tiles and content questions ask the pixels.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

// The positions holding a tile of pixels.
template <class T>
std::int64_t AllocatedTiles(const TiledImage<T>& store)
{
    std::int64_t n = 0;
    if (store.tiles)
        for (int i = 0; i < store.tileCount; ++i)
            n += store.tiles[i] ? 1 : 0;
    return n;
}

} // namespace vorn
