#pragma once
// The bucket fill: the region around a clicked canvas point, found on the
// composite of all layers or on the active layer alone (tool settings'
// bucketTarget 0 or 1), optionally kept from leaking through gaps
// (bucketLeakGap), grown or shrunk (bucketExtend) and smoothed at its edge
// (bucketAA), painted into the active raster layer in one colour (0 erases)
// through the selection, as one undo step "Fill (Bucket)".
//
// Refuses silently, leaving document and history untouched: the engine is
// busy; bucketPointCheck is on, Ctrl is not held and the composite at the
// point is black; the active layer is hidden or locked; a selection exists
// and the point is not selected; the layer is a vector layer; the point lies
// outside; no region is found. A selection limits the search to its content
// bounds and the painting to its mask. A layer's offset is taken exactly.
// Application thread; the engine-busy flag and the wait cursor are held
// while it runs.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

namespace vorn {

class CMangaLayer;
struct TEditContext;

void BucketFill(const TEditContext& context, int x, int y, TBpp32 colour);
// The common last step: the region grown or shrunk, smoothed, painted into
// the layer by its kind (nothing for other kinds) and the layer notified
// with the painted rectangle; a region painted in the colour it has changes
// no pixel, records no step and notifies nothing.
void ApplyBucketRegion(const TEditContext& context, TiledImage8& region, TBpp32 colour, CMangaLayer* layer);

} // namespace vorn
