#pragma once
// Single-row polygon fills into a 32-bit image: one scanline (or four
// sub-scanlines) of a prepared edge array is turned into spans, the spans
// into coverage, and the coverage is blended into row y. The multi-row
// kernels paint whole shapes on the same crossing and span rules.
//
// The edge array must be prepared (TPolygonEdges::Prepare). A scanline that
// meets more than 255 edges paints nothing. Rows outside the image paint
// nothing. Every fill grows options.bounds by what it painted and allocates
// nothing; none of them locks, so tasks may fill disjoint rows of one image,
// each with its own coverage scratch.
#include "engine/support/pixel_types.h"

namespace vorn {

class CImage32;
class CImage8;
class TPolygonEdges;
struct TPolygonFill;

struct TPolygonRowJob {
    CImage32* image = nullptr;
    // Scratch, borrowed: at least as wide as the image, all zero on entry and
    // left all zero; one row for FillPolygonRowNonZero32, four rows for the
    // sub-scanline fills. A job whose scratch is missing or too small paints
    // nothing.
    CImage8* coverage = nullptr;
    int y = 0;
    TBpp32 colour = 0;
    // Only the low byte is used.
    int opacity = 255;
    TPolygonFill* options = nullptr;
    const TPolygonEdges* edges = nullptr;
};

// Even-odd, one scanline through the row's centre, spans painted straight
// into the image with the colour at the opacity.
void FillPolygonRow32(CImage32& image, int y, TBpp32 colour, int opacity, TPolygonFill& options,
                      const TPolygonEdges& edges);

// Non-zero winding, one scanline through the row's centre. Below full
// opacity the spans meet in the coverage row first, so spans that touch or
// overlap never blend the colour in twice.
void FillPolygonRowNonZero32(const TPolygonRowJob& job);

// Four sub-scanlines at y + 1/8, 3/8, 5/8, 7/8: each pixel gets the mean of
// its four coverages. Even-odd, and the same with the non-zero winding rule.
// An odd crossing count on any sub-scanline leaves the row unpainted.
void FillPolygonRowAA32(const TPolygonRowJob& job);
void FillPolygonRowAANonZero32(const TPolygonRowJob& job);

} // namespace vorn
