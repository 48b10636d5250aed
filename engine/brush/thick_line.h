#pragma once
// The straight line of the dot pen and dot eraser: a width x width square
// stamped five times per pixel of length from one end point toward the
// other, into an 8-bit or a 1-bit store. The walk stops before the end
// point: the last square starts at the last step position strictly before
// it on the major axis; a line of zero length stamps one square.
//
// Each pixel is blended at the opacity, or with a mask at mask value x
// opacity / 255 read at the pixel plus the mask offset (pixels outside the
// mask are skipped). A 1-bit pixel takes the value's bit 0 at a strength of
// 128 or more. False when the segment misses the store.
#include "engine/image/tiled_image.h"

#include <cstdint>

namespace vorn {

bool DrawThickLineTiled8(TiledImage8& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY);
bool DrawThickLineTiled1(TiledImage1& plane, double x1, double y1, double x2, double y2, int width, int value,
                         int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY);

} // namespace vorn
