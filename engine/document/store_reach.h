#pragma once
// The largest store a layer may have. Moves, turns and scales make none
// larger, and the native reader takes every store they can make, so that a
// layer moved far off the canvas and saved opens again.
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image_traits.h"

#include <cstdint>

namespace vorn {

// Far below the point where tile positions or row offsets overflow an int; a
// move or turn that would need a larger store leaves the layer as it is.
inline constexpr std::int64_t kMaxStoreSide = std::int64_t{1} << 24;

constexpr std::int64_t TilesAlong(std::int64_t side)
{
    return (side + kTileSize - 1) / kTileSize;
}

// The grid of the largest store a move makes: the largest side along the
// axis the content went, the largest canvas across. A turn or a scale makes
// the whole grid of its store before it draws, however little content it
// holds, and a turn then walks every pixel of it: a grid of more tile
// positions takes gigabytes and a turn over it hours, or memory runs out
// after the painter waited.
inline constexpr std::int64_t kMaxStoreTiles = TilesAlong(kMaxStoreSide) * TilesAlong(kMaxDocumentSide);

// Whether a store of w x h may be made.
inline bool StoreWithinReach(double w, double h)
{
    return w >= 1.0 && h >= 1.0 && w <= kMaxStoreSide && h <= kMaxStoreSide
        && TilesAlong(static_cast<std::int64_t>(w)) * TilesAlong(static_cast<std::int64_t>(h)) <= kMaxStoreTiles;
}

} // namespace vorn
