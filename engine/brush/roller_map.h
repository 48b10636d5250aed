#pragma once
// Mapping a strip image onto a convex quadrilateral of a tiled plane, as the
// roller brush paints: destination rows are scanned at their centres, the
// first two edges a row crosses give the span, and the source position is
// interpolated along it in 16.16 steps and sampled bilinearly (wrapping
// around the source when asked). The plane and the selection share
// coordinates (document pixels) up to the selection offset.
#include "engine/compose/quad_map.h"
#include "engine/image/tiled_image.h"

namespace vorn {

class CImage8;
class CImage32;

struct TMapQuadParams {
    // 0..255.
    int opacity = 255;
    // 1: bilinear (the only filter the roller uses).
    int filter = 1;
    // Source coordinates wrap around the source in both directions.
    bool wrap = false;
};

// Source-over of the sampled colour into a 32-bit plane. False only for a
// quad of fewer than three vertices. A selection value of 0 skips a pixel,
// other values scale the weight; rows that would map more than 1000 source
// pixels per destination pixel are skipped.
bool MapQuadToTiled32(TiledImage32& plane, const CImage32& source, const TiledImage8* selection, int offsetX,
                      int offsetY, const TMapQuad& quad, const TMapQuadParams& params);
// The value 255 blended into an 8-bit plane with the sample as weight.
bool MapQuadToTiled8(TiledImage8& plane, const CImage8& source, const TiledImage8* selection, int offsetX,
                     int offsetY, const TMapQuad& quad, const TMapQuadParams& params);

} // namespace vorn
