#pragma once
// Pictures of tiled 32-bit stores drawn onto convex quadrilaterals of other
// tiled 32-bit stores: the placed bitmaps of material items.
#include "engine/compose/quad_map.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;

struct TQuadDrawOp {
    TBpp32 color = 0xff000000;  // not read by the drawer
    std::uint8_t opacity = 255;
    // 0 nearest, 1 bilinear, 2 bicubic (drawn bilinear).
    int sampling = 0;
    bool flag = false;
};

// The whole store copied into a plain image of its size (absent tiles read
// as their fill); false when the image cannot be sized.
[[nodiscard]] bool CopyTiledToImage32(CImage32& out, const TiledImage32& source);
// The store sized to the image and given its pixels; tiles are made only
// where a row segment holds something other than 0. False when the store
// cannot be sized.
[[nodiscard]] bool CopyImageToTiled32(TiledImage32& store, const CImage32& pixels);

// What a drawing cost, for a caller that watches it: the target pixels it
// sampled and blended one by one.
struct TQuadDrawCost {
    std::int64_t sampledPixels = 0;
};

// The source drawn onto the quad (destination positions with their source
// positions) with the rules of DrawImageQuad32, each pixel blended over the
// target at the op's opacity. The source's tiles are read in place, so a
// page-sized picture costs no plain copy; source and target are therefore
// two stores, never one. A target position the drawing leaves uniform holds
// a fill value, not a tile: one that lies wholly inside the drawing where
// the source is of one value is told so without drawing its pixels, and the
// tiles the pixel drawing leaves uniform are compacted as it goes. A source
// of transparent pixels only draws nothing. False when the quad has fewer
// than three vertices or the drawing's small buffers cannot be had. The
// cost, when asked for, is added to.
[[nodiscard]] bool DrawTiledQuad32(TiledImage32& target, const TiledImage32& source, const TMapQuad& quad,
                                   const TQuadDrawOp& op, TQuadDrawCost* cost = nullptr);

// The source placed with its centre at (cx, cy), scaled by (mx, my) about
// its centre, then turned by rot radians.
[[nodiscard]] bool DrawMaterialBitmapTiled32(TiledImage32& target, double cx, double cy, double rot, double mx,
                                             double my, const TiledImage32& source, const TQuadDrawOp& op,
                                             TQuadDrawCost* cost = nullptr);

} // namespace vorn
