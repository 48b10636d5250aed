#pragma once
// Options of one polygon fill call, and the area it changed. The caller owns
// the record and reads `bounds` back after the fill; every fill only grows it.
#include "engine/support/rect.h"

namespace vorn {

struct TPolygonFill {
    // 1..4; the multi-row kernels take 4 x quality sub-scanlines per pixel row
    // when supersampling. Set it through SetQuality to keep it in range.
    int quality = 1;
    // Span ends are painted with their covered fraction instead of being
    // rounded to whole pixels.
    bool antialias = false;
    // Rows are built from sub-scanline coverage (the shape tools set this and
    // antialias together).
    bool supersample = false;
    // United with the 1 x 1 rectangles of the end points of every painted span.
    TRect bounds;
    // Set by a fill that could not have its working memory and so drew
    // nothing: a caller told only "false" could not tell it from an outline
    // with nothing to fill.
    bool outOfMemory = false;

    void SetQuality(int q) { quality = q <= 0 ? 1 : (q >= 5 ? 4 : q); }
    int Quality() const { return quality; }
    int SubScanlineCount() const { return 4 * quality; }
};

} // namespace vorn
