#pragma once
// Scanline rasterising of closed outlines (document coordinates, doubles)
// into 8-bit coverage: the shape commands, the shape selections and the
// effect-line filters draw through these. Every covered pixel moves toward
// the value v by the span's strength s (both 0..255), so the same kernels add
// coverage (v 255, or a shape's opacity) and take it away (v 0).
//
// Rules: even-odd, or non-zero winding (where two spans of one scanline meet,
// the second starts at the whole pixel so the shared pixel is covered once).
// Edges follow the crossing rule of TPolygonEdges: the scanline is shifted by
// kScanlineShift and an edge spans [upper.y, lower.y).
//
// Options (TPolygonFill): with `supersample` each row is 4 x quality
// sub-scanlines whose coverages are averaged per pixel (span ends weighted by
// their covered fraction when `antialias` is set too); without it one
// scanline at the top of the row paints hard spans (rounded ends) or, with
// `antialias`, fractional ends. options.bounds grows by the ends of every
// span drawn. A scanline may meet any number of edges.
//
// Tiles of the target are made only where a pixel is to change away from
// what its absent tile reads as; an absent tile that the shape covers fully
// becomes a fill value. Single-threaded on the caller's thread; the target's
// shared row buffer is used, so one target takes one fill at a time. False,
// with the target unchanged, for fewer than 3 points, an outline wholly above
// or below the target, or working memory that cannot be had (that last also
// sets options.outOfMemory).
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"

#include <cstdint>
#include <vector>

namespace vorn {

class TPolygonEdges;
struct TPolygonFill;

// One closed outline (the last point joins the first), even-odd.
bool FillPointsTiled8(TiledImage8& target, const TPointList& points, std::uint8_t v, std::uint8_t s,
                      TPolygonFill& options);
// The same with the non-zero winding rule.
bool FillPointsTiled8NonZero(TiledImage8& target, const TPointList& points, std::uint8_t v, std::uint8_t s,
                             TPolygonFill& options);
// The outline through `points`, or when `round` the smooth curve through
// them at roundRatio, filled with v at full strength by the even-odd or the
// non-zero rule: what the polygon tools fill and select.
bool FillToolOutlineTiled8(TiledImage8& target, const TPointList& points, bool round, double roundRatio,
                           bool evenOdd, std::uint8_t v, TPolygonFill& options);
// Several outlines filled together by the even-odd rule, so an outline lying
// inside another cuts a hole. Lists of fewer than 3 points add nothing.
bool FillPointListsTiled8(TiledImage8& target, const std::vector<TPointList>& lists, std::uint8_t v, std::uint8_t s,
                          TPolygonFill& options);
// The workers: prepared or unprepared edges (they are selected and prepared
// per band of 16 rows here), rows firstRow..lastRow inclusive.
bool FillPolygonEdgesTiled8(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s,
                            TPolygonFill& options, int firstRow, int lastRow);
bool FillPolygonEdgesTiled8NonZero(TiledImage8& target, const TPolygonEdges& edges, std::uint8_t v, std::uint8_t s,
                                   TPolygonFill& options, int firstRow, int lastRow);

} // namespace vorn
