#pragma once
// The reduced levels of a floating image that lies inside a larger store
// (a layer's store taken whole by the free transform), exactly as the
// levels of a store of the image's own size holding it would be: the same
// sizes (LevelSide of the image's size) and the same tiles, fills and
// pixels as ResizeLevels and RecomputeLevels give that store. The store
// must read 0 everywhere around the image, as a store of the image's size
// reads 0 beyond its edges.
//
// The 32- and 8-bit levels are reduced from 128 x 128 windows of the store
// without making that store: a window the image's store would hold as one
// value (or not at all) gives its quadrant that value, any other window
// its block reduction. The 1-bit coverage levels go through a copy of the
// image. Level rows are shared out over the cores. Calling thread; nothing
// may write the store or the levels meanwhile.
#include "engine/image/tile_levels.h"
#include "engine/support/rect.h"

namespace vorn {

// levels: the seven level stores to size and fill (entries may not be
// null). image: the image's rectangle in store coordinates. False when a
// level or a copy cannot be allocated; the levels are then to be dropped.
[[nodiscard]] bool FloatImageLevels(TiledImage32* const (&levels)[kReducedLevelCount], const TiledImage32& store,
                                    const TRect& image);
[[nodiscard]] bool FloatImageLevels(TiledImage8* const (&levels)[kReducedLevelCount], const TiledImage8& store,
                                    const TRect& image);
[[nodiscard]] bool FloatImageLevels(TiledImage8* const (&levels)[kReducedLevelCount], const TiledImage1& store,
                                    const TRect& image);

} // namespace vorn
