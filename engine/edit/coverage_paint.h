#pragma once
// The last step of every command that rasterises before it paints (shapes,
// bucket fill, effect lines): an 8-bit coverage image of the document's size
// (document coordinates, 0 not covered .. 255 covered) painted with one
// colour into the active raster layer, weighted by the current selection mask
// when something is selected, and recorded as one undo record under the
// caller's name.
//
// The entry points neither refuse nor notify: the caller has chosen the entry
// point by the active layer's kind, checked that the layer may change, and
// passes the returned rectangle (layer coordinates, the area recorded) to
// NotifyLayerRegionChanged. A paint that leaves every pixel as it was (the
// colour already there) records nothing and returns the empty rectangle,
// for which the caller notifies nothing. A colour of 0 erases. A selection
// counts when some pixel of it is selected, also when its tiles were
// compacted into fill values. Without an active layer of the entry point's
// depth nothing happens and the empty rectangle is returned. When memory runs
// out for the step or for a tile the paint needs, the layer and the undo
// list are left as they were and std::bad_alloc leaves. Application thread.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <string>

namespace vorn {

class CMangaDocument;
class CMangaHistory;

// 32-bit: normal over; colour only, alpha kept, when the layer protects
// alpha; erase (alpha lowered) for the colour 0, which wins over protection.
TRect PaintCoverageInto32(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                          CMangaHistory& history, const std::string& undoName);
// 8-bit: toward 255 - (B + G + R) / 3 of the colour; values lowered for 0.
TRect PaintCoverageInto8(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                         CMangaHistory& history, const std::string& undoName);
// 1-bit: bits set for a colour of luminance below 128, else (and for 0)
// cleared, where coverage and mask reach 128.
TRect PaintCoverageInto1(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                         CMangaHistory& history, const std::string& undoName);
// 1-bit through round halftone dots at 45 degrees of the given ruling (lines
// per inch) and resolution (dots per inch), the screen placed at the layer's
// origin; set or clear by the colour's luminance as above.
TRect PaintCoverageInto1Halftone(TBpp32 colour, const TiledImage8& coverage, int ruling, int resolution,
                                 CMangaDocument& document, CMangaHistory& history, const std::string& undoName);

// The painting of the three entry points above without undo record or
// compaction, into any store of the depth (the layer's filter preview at its
// level): coverage and mask (null: no selection; else of the coverage's size)
// lie in document coordinates, and coverage (0, 0) lands at (dx, dy) of the
// store. protectAlpha is the layer's flag.
void PaintCoverageOnto32(TBpp32 colour, bool protectAlpha, const TiledImage8& coverage, const TiledImage8* mask,
                         TiledImage32& store, int dx, int dy);
void PaintCoverageOnto8(TBpp32 colour, const TiledImage8& coverage, const TiledImage8* mask, TiledImage8& store,
                        int dx, int dy);
void PaintCoverageOnto1(TBpp32 colour, const TiledImage8& coverage, const TiledImage8* mask, TiledImage1& store,
                        int dx, int dy);

// The coverage's rectangle (sx, sy, w, h) blended into the store at (dx, dy)
// with op, every pixel weighted by the mask at the coverage's position.
// Coverage and mask must have one size (else false, nothing drawn). Rows
// where the coverage (when op's mode skips empty sources) or the mask read as
// their default fill are skipped. True when something was blitted. Modes: 32-
// bit 6, 30, 39; 8-bit 4, 6, 25; 1-bit 2 (set) and 4 (clear) where coverage
// and mask are both at least 128.
bool BlitTiledMasked8To32(const TPaintOp32& op, TiledImage32& store, int dx, int dy, const TiledImage8& coverage,
                          int sx, int sy, int w, int h, const TiledImage8& mask);
bool BlitTiledMasked8To8(const TPaintOp8& op, TiledImage8& store, int dx, int dy, const TiledImage8& coverage, int sx,
                         int sy, int w, int h, const TiledImage8& mask);
bool BlitTiledMasked8To1(const TPaintOp8& op, TiledImage1& store, int dx, int dy, const TiledImage8& coverage, int sx,
                         int sy, int w, int h, const TiledImage8& mask);

} // namespace vorn
