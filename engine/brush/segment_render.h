#pragma once
// The solid discs that replace the dab renderer for large hard pens and
// erasers without a selection or grain: one span per row, no anti-aliasing.
// The disc's rows are the square (trunc(x - r), trunc(y - r)) of side
// trunc(2r + 2); row i spans trunc(x - D) .. trunc(x + D) with
// D = sqrt(r^2 - (i - y)^2), the row index taken as is (no half-pixel
// centre). Radii outside 0 < r <= 1000 draw nothing.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

namespace vorn {

// maximumMode: keep the larger of old and value x opacity; else move toward
// value by opacity. False when nothing was drawn.
bool FillSolidDisc8(TiledImage8& plane, double x, double y, double r, TBpp8 value, std::uint8_t opacity,
                    bool maximumMode);
// Bit 0 of bit is written into every pixel of the disc.
bool FillSolidDisc1(TiledImage1& store, double x, double y, double r, int bit);

} // namespace vorn
