#pragma once
// Polygon fills from point lists: each list is a closed outline (edge i runs
// from point i to point i + 1, the last edge back to the first point; a
// repeated closing point only adds a zero-length edge). The edges are built
// here and handed to the multi-row kernels of polygon_fill_kernels.h for the
// rows from the top of the points (at least 0) minus 1 to their bottom (at
// most the last row) plus 1. Edges lying wholly above the target or wholly
// below it are left out.
//
// The point lists are only read and must not change during the call. Results
// are those of the kernels, except where stated.
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"

#include <vector>

namespace vorn {

class CImage32;
template <class T>
class TiledImage;
using TiledImage32 = TiledImage<CImage32>;
struct TPolygonFill;

// Even-odd. False without painting for fewer than 3 points, or when the
// points lie wholly above or below the image.
[[nodiscard]] bool FillPolygonPoints32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity,
                                       TPolygonFill& options);
// The same with the non-zero winding rule.
[[nodiscard]] bool FillPolygonPointsNonZero32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity,
                                              TPolygonFill& options);
// Several outlines filled as one even-odd shape (holes where they overlap an
// even number of times). Lists of fewer than 3 points are ignored; the kernel
// always runs, so a shape beyond the target paints nothing and gives true.
// Into a tiled store without anti-aliasing or sub-scanlines, a tile
// position that the fill covers whole takes its painted value as a fill
// without its pixels being painted, and the tiles the fill leaves uniform are
// compacted, tile row by tile row: the kernel's bytes, with tiles only where
// they vary.
[[nodiscard]] bool FillPointsImage32(CImage32& image, const std::vector<TPointList>& lists, TBpp32 colour,
                                     int opacity, TPolygonFill& options);
[[nodiscard]] bool FillPointsTiled32(TiledImage32& store, const std::vector<TPointList>& lists, TBpp32 colour,
                                     int opacity, TPolygonFill& options);

} // namespace vorn
