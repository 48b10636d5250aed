#pragma once
// The offset-copy pen's dab on 8-bit and 1-bit layers: where the dab covers
// pixel (X, Y), the layer's own pixel at ((X + dx) mod width, (Y + dy) mod
// height) is blended in, so the pen paints with a copy of the layer taken
// from a fixed offset. The copy reads the live layer: pixels rewritten
// earlier in the same stroke are copied as they are now. (On 32-bit layers
// the pen draws its coverage with RenderDab8Rows and the stroke composite
// copies the saved pixels.)
//
// Geometry is finer than the round dabs': corner tests in 1/32 pixel, edge
// coverage from 4 x 4 points per pixel. The strength c is the params'
// opacity (255 with grain), and a pixel is written at opacity c x c / 255
// (times its edge coverage and the mask value / 255). Used fields of the
// params: opacity, antialias, softEdge, grain; the profile's hardness is 1.
#include "engine/brush/dab_params.h"
#include "engine/image/tiled_image.h"

namespace vorn {

// The mask pixel (X + maskOffsetX, Y + maskOffsetY) limits target pixel
// (X, Y); outside the mask it reads 0. False when r is out of range or the
// dab misses the layer; the caller counts the dab as drawn either way.
bool OffsetCopyDab8(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double x,
                    double y, double r, const TDabParams8& params, int dx, int dy);
bool OffsetCopyDab1(TiledImage1& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double x,
                    double y, double r, const TDabParams8& params, int dx, int dy);

} // namespace vorn
