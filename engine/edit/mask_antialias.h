#pragma once
// Smoothing of the staircase edges of a hard region mask (0 and 255) before
// it is painted or selected. Runs of unfilled pixels that lie along a filled
// run of the neighbouring row (horizontal pass) or column (vertical pass)
// get coverage ramping between 0 and 255, so each step of the staircase
// becomes a slope. Only pixels outside the region (0) gain coverage; the
// passes collect it in a temporary image that is ORed into the mask at the
// end. Reads outside the mask give 0.
//
// Ramp profiles of a run of count pixels, c = count + 2, integer divisions:
// 0 ramp up (i + 1) 255 / c; 1 triangle; 2 ramp down 255 - (i + 1) 255 / c;
// 3 V shape. Each value is blended as coverage of 255 into the temporary
// image. Application thread.
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

namespace vorn {

// Smooths the mask over the working rectangle (callers pass the union of the
// mask's tiles that hold something). Uniform tiles are compacted first and
// skipped. False when memory ran out for the edges, which then leaves the
// mask unsmoothed (or, when a tile of the mask could not be made, partly).
[[nodiscard]] bool AntialiasMaskEdges(TiledImage8& mask, const TRect& rect);
// The two passes: mask read, coverage blended into edges.
void AntialiasEdgesH(const TRect& rect, const TiledImage8& mask, TiledImage8& edges);
void AntialiasEdgesV(const TRect& rect, const TiledImage8& mask, TiledImage8& edges);
// One run of count pixels from (*x, y) rightwards, or from (x, *y) down;
// the start is advanced by count.
void WriteEdgeRampH(TiledImage8& edges, int profile, int* x, int y, int count);
void WriteEdgeRampV(TiledImage8& edges, int profile, int x, int* y, int count);

} // namespace vorn
