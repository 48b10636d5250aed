#pragma once
// The pattern filter's two halves, shared by its preview and its
// application so that both show one value: the repeat tile with its
// placement, and the fill of the active layer. Application thread.
#include "engine/filter/filter_value.h"
#include "engine/filter/texture_fill.h"
#include "engine/image/tiled_image.h"

namespace vorn {

struct TEditContext;

// The value's repeat tile; false for an index with no pattern (tile empty)
// or a tile that cannot be allocated whole.
[[nodiscard]] bool RenderPatternFilterTile(const TPatternFilter& filter, TiledImage32& tile);
// How the tile is laid over the layer.
TTextureParams PatternFilterPlacement(const TPatternFilter& filter);

// The texture fill of the tile as its own undo step, "Fill (Texture)": any
// raster layer; refused, recording nothing, for a hidden or locked layer,
// while the engine is busy, or when the tile cannot be made.
bool ApplyPatternFilter(const TEditContext& context, const TPatternFilter& filter);

} // namespace vorn
