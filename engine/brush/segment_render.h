#pragma once
// The solid discs that replace the dab renderer for large hard pens and
// erasers without a selection or grain: one span per row, no anti-aliasing.
// The disc's rows are the square (trunc(x - r), trunc(y - r)) of side
// trunc(2r + 2); row i spans trunc(x - D) .. trunc(x + D) with
// D = sqrt(r^2 - (i - y)^2), the row index taken as is (no half-pixel
// centre). Radii outside 0 < r <= 1000 draw nothing.
#include "engine/image/pixel_types.h"
#include "engine/image/tiled_image.h"

namespace vorn {

// maximumMode: keep the larger of old and value x opacity; else move toward
// value by opacity. False when nothing was drawn.
bool FillSolidDisc8(TiledImage8& plane, double x, double y, double r, TBpp8 value, std::uint8_t opacity,
                    bool maximumMode);
// Bit 0 of bit is written into every pixel of the disc.
bool FillSolidDisc1(TiledImage1& store, double x, double y, double r, int bit);

// Line of width x width squares from (x1, y1) to (x2, y2), clipped to the
// store; value is a level or (1-bit) a bit, set where the strength is at
// least 128. False when the line misses the store.
bool DotLineSquares8(TiledImage8& plane, double x1, double y1, double x2, double y2, int width, int value,
                     int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY);
bool DotLineSquares1(TiledImage1& plane, double x1, double y1, double x2, double y2, int width, int value,
                     int opacity, const TiledImage8* mask, int maskOffsetX, int maskOffsetY);

} // namespace vorn
