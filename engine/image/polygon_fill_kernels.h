#pragma once
// Multi-row scanline fills of a polygon's edge array into 32-bit pixels: a
// plain CImage32 or a 32-bit tiled store. One colour (straight alpha) at an
// opacity 0..255; options (TPolygonFill) choose the mode:
//   - plain: one scanline at the top of each pixel row (y + kScanlineShift),
//     spans rounded to whole pixels;
//   - antialias: the same scanline, span ends covered fractionally;
//   - supersample: 4 x quality sub-scanlines per row rasterised into an 8-bit
//     coverage scratch, whose column means are then blended into the row.
// Spans are painted through the row interface with the row fill functions,
// so a plain image and a tiled store receive the same bytes.
//
// The edge array must hold its edges; the kernels copy the edges of each
// 16-row band and prepare the copies themselves. Rows firstRow..lastRow
// (inclusive) are painted; rows outside the target paint nothing but still
// grow options.bounds by the spans found on them.
//
// Results: true, or false when the coverage scratch cannot be allocated
// (nothing painted) or when a (sub-)scanline meets more than 255 edges (the
// fill stops there; rows already painted stay painted).
//
// Threads: calls hold all their scratch themselves. Tasks may fill disjoint
// row ranges of one plain image at once, each with its own options record.
// Tasks filling one tiled store at once keep to their own whole tile rows
// (128-row bands) and each passes its own worker slot 0..11.
#include "engine/support/pixel_types.h"

namespace vorn {

class CImage32;
template <class T>
class TiledImage;
using TiledImage32 = TiledImage<CImage32>;
class TPolygonEdges;
struct TPolygonFill;

// Even-odd rule.
[[nodiscard]] bool FillPolygonEdgesImage32(CImage32& image, const TPolygonEdges& edges, TBpp32 colour, int opacity,
                                           TPolygonFill& options, int firstRow, int lastRow);
// Even-odd rule into a tiled store. workerSlot -1 uses the store's shared row
// buffer, 0..11 that worker's buffer. Tiles are made only where a written row
// segment differs from what its absent tile reads as; a tile that cannot be
// made drops what would have gone into it.
[[nodiscard]] bool FillPolygonEdgesTiled32(TiledImage32& store, const TPolygonEdges& edges, TBpp32 colour,
                                           int opacity, TPolygonFill& options, int firstRow, int lastRow,
                                           int workerSlot = -1);
// Non-zero winding rule, otherwise as FillPolygonEdgesImage32. Where two
// spans of one scanline meet, the second starts at the whole pixel.
[[nodiscard]] bool FillPolygonEdgesNonZeroImage32(CImage32& image, const TPolygonEdges& edges, TBpp32 colour,
                                                  int opacity, TPolygonFill& options, int firstRow, int lastRow);

} // namespace vorn
