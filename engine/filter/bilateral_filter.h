#pragma once
// The bilateral filter on a layer's tiled store under a filter context: the
// area to change (the layer's content cut by the work rectangle and the
// selection's content) is copied out with a margin of two grid cells, the
// copy is filtered, and the area alone is written back, where the mask is
// not 0 (the mask is a switch, not a weight). Uniform tiles are compacted
// into fills after every successful run. The context's step is not used: a
// preview filters its reduced copy with the same steps. Progress is
// reported after every pass of the grid, and an answer of 0 stops the run
// there with the store unchanged.
#include "engine/filter/bilateral_grid.h"
#include "engine/filter/filter_context.h"

namespace vorn {

// True when the area was filtered or there was nothing to do; false on bad
// parameters, exhausted memory or a cancel, the store then unchanged.
bool BilateralFilter32(const TFilterContext& context, TiledImage32& target, const TBilateralParams& params);
// channelMode has no effect on 8-bit stores.
bool BilateralFilter8(const TFilterContext& context, TiledImage8& target, const TBilateralParams& params);

// A rectangle of the store into the image at (dx, dy), a plain copy
// (absent tiles give their fills).
void CopyTiled32ToImage32(CImage32& image, int dx, int dy, const TiledImage32& store, int sx, int sy, int width,
                          int height);
// The area of the filtered image (whose (0, 0) is grown's top-left) back
// into the store, through the mask when the context has one.
void StoreFilteredArea32(const TFilterContext& context, TiledImage32& target, const CImage32& filtered,
                         const TRect& area, const TRect& grown);

} // namespace vorn
