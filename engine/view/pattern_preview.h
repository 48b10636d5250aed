#pragma once
// A pattern tiled over a live filter preview the way the pattern filter
// tiles it over the layer: the repeat tile reduced to the preview's level,
// anchored by the preview's scale and the layer's offset on it. Only the
// preview's image changes, never the document. GUI thread only.
#include "engine/image/tiled_image.h"

namespace vorn {

class CFilterPreview;
struct TDabDither;
struct TFilterContext;
struct TTextureParams;

// Into the preview image that shows a layer of layerKind: a colour or grey
// layer's own, a 1-bit layer's bits at full size or its coverage on the
// reduced levels. context gives the work rectangle, the mask at the
// preview's level and the layer offset there; params the placement at full
// size. False, preview untouched, for another kind, without a view, or
// when the reduced tile cannot be made.
bool FillPreviewWithPattern(CFilterPreview& preview, int layerKind, const TFilterContext& context,
                            const TiledImage32& tile, const TTextureParams& params, const TDabDither* dither);

} // namespace vorn
