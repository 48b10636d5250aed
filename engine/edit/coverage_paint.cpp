#include "engine/edit/coverage_paint.h"

#include "engine/blend/row_blend.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/halftone_screen.h"
#include "engine/document/halftone_screen_render.h"
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/clip.h"

#include <new>
#include <optional>

namespace vorn {
namespace {

// The masked walk shared by the three depths: coverage and mask rows read at
// the source position, the store's row at the destination, combined by
// rowFn(op, coverage, sx, store row, dx, count, mask).
template <class TStore, class TOp, class TRowFn>
bool BlitMasked(const TOp& op, TStore& store, int dx, int dy, const TiledImage8& coverage, int sx, int sy, int w,
                int h, const TiledImage8& mask, TRowFn rowFn)
{
    if (coverage.width != mask.width || coverage.height != mask.height)
        return false;
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{coverage.width, coverage.height}, TSize{store.width, store.height}, r))
        return false;
    const bool skipEmpty = SkipsEmptySource(op.mode);
    for (int i = 0; i < r.height; ++i) {
        const int s = r.srcY + i;
        const int d = r.dstY + i;
        if (skipEmpty && !coverage.RowHasContent(r.srcX, s, r.width))
            continue;
        if (!mask.RowHasContent(r.srcX, s, r.width))
            continue;
        const std::uint8_t* from = coverage.ReadRow(coverage.rowBuffer, r.srcX, s, r.width);
        // One image as coverage and mask shares one row buffer: read it once.
        const std::uint8_t* m = &mask == &coverage ? from : mask.ReadRow(mask.rowBuffer, r.srcX, s, r.width);
        auto* to = store.ReadRow(store.rowBuffer, r.dstX, d, r.width);
        if (!from || !m || !to)
            continue;
        rowFn(op, from, r.srcX, to, r.dstX, r.width, m);
        (void)store.WriteRow(to, r.dstX, d, r.width);
    }
    return true;
}

// The layer of the entry point's kind, or null.
CMangaLayer* LayerOfKind(CMangaDocument& document, std::uint32_t kind)
{
    CMangaLayer* layer = document.ActiveLayer();
    return layer && layer->kind == kind ? layer : nullptr;
}

// The area to record: the coverage's tile bounds in layer coordinates, cut
// to the selection's tile bounds when a selection is in use.
TRect RecordArea(const TRect& bounds, const CMangaLayer& layer, const CMangaSelection* selection, bool masked)
{
    TRect r(bounds.x - layer.ofsx, bounds.y - layer.ofsy, bounds.width, bounds.height);
    if (masked) {
        const TRect m = selection->mask.TileBounds();
        r.SetIntersection(r, TRect(m.x - layer.ofsx, m.y - layer.ofsy, m.width, m.height));
    }
    return r;
}

// The coverage's content (its tile bounds) blended into the store with
// coverage (0, 0) at (dx, dy), through the mask when one is given. The
// coverage's tile bounds, empty when it has none.
template <class TStore, class TOp, class TMasked, class TPlain>
TRect BlitCoverage(const TOp& op, const TiledImage8& coverage, const TiledImage8* mask, TStore& store, int dx, int dy,
                   TMasked masked, TPlain plain)
{
    const TRect b = coverage.TileBounds();
    if (b.IsNull())
        return b;
    if (mask)
        (void)masked(op, store, dx + b.x, dy + b.y, coverage, b.x, b.y, b.width, b.height, *mask);
    else
        (void)plain(op, store, dx + b.x, dy + b.y, coverage, b.x, b.y, b.width, b.height);
    return b;
}

TPaintOp32 CoverageOp32(TBpp32 colour, bool protectAlpha)
{
    TPaintOp32 op;
    op.mode = CoverageMode32(colour == 0, protectAlpha);
    op.coverageColour = colour;
    return op;
}

TPaintOp8 CoverageOp8(TBpp32 colour)
{
    TPaintOp8 op;
    op.mode = CoverageMode8(colour == 0);
    op.coverageColour = static_cast<TBpp8>(255 - AverageOf(colour));
    return op;
}

TPaintOp8 OneBitOp(TBpp32 colour)
{
    TPaintOp8 op;
    op.mode = CoverageMode1(colour != 0 && LuminanceOf(colour) < 128);
    return op;
}

// Runs write() (the paint, into the layer's pixels over r) under one step
// recorded for r: r when a pixel changed, the empty rectangle when none did.
// A layer that could not make a tile the paint needed would keep part of it
// under a step that does not match: the layer and the undo list are then put
// back as they were and std::bad_alloc ends the command. (The step's copy
// puts the layer back when it has one; a step recorded before the change,
// for lack of one, is undone and withdrawn.)
template <class TWrite>
TRect PaintedWholeOrTakenBack(CMangaDocument& document, CMangaLayer& layer, CMangaHistory& history,
                              const TRect& r, const std::string& undoName, TWrite write)
{
    std::optional<CTentativeStep> own;
    if (!history.TentativeArmed())
        own.emplace(history);
    try {
        CLayerPixelStep step(history, layer, document.ActiveIndex(), r, undoName);
        const CLayerTileWatch watch(layer);
        write();
        if (!watch.Whole())
            throw std::bad_alloc();
        return step.Commit() ? r : TRect();
    } catch (const std::bad_alloc&) {
        if (own)
            (void)own->TakeBack(document, nullptr);
        throw;
    }
}

// Paints the coverage into the layer, compacts what was painted, and records
// the layer under the coverage (cut to the selection) as one step when a
// pixel changed: the recorded rectangle, or the empty one when none did.
template <class TStore, class TPaint>
TRect PaintThrough(CMangaDocument& document, CMangaLayer& layer, TStore& store, const TiledImage8& coverage,
                   CMangaHistory& history, const std::string& undoName, TPaint paint)
{
    const CMangaSelection* selection = document.CurrentSelectionMask();
    const bool useMask = SelectionInUse(selection);
    const TRect b = coverage.TileBounds();
    if (b.IsNull())
        return TRect();
    const TRect r = RecordArea(b, layer, selection, useMask);
    return PaintedWholeOrTakenBack(document, layer, history, r, undoName, [&] {
        // The whole coverage is blitted even where the record was cut to
        // the selection: the mask keeps everything outside it unchanged.
        paint(useMask ? &selection->mask : nullptr, -layer.ofsx, -layer.ofsy);
        store.Compact(TRect(b.x - layer.ofsx, b.y - layer.ofsy, b.width, b.height));
    });
}

} // namespace

bool BlitTiledMasked8To32(const TPaintOp32& op, TiledImage32& store, int dx, int dy, const TiledImage8& coverage,
                          int sx, int sy, int w, int h, const TiledImage8& mask)
{
    return BlitMasked(op, store, dx, dy, coverage, sx, sy, w, h, mask, BlendRowMasked8To32);
}

bool BlitTiledMasked8To8(const TPaintOp8& op, TiledImage8& store, int dx, int dy, const TiledImage8& coverage, int sx,
                         int sy, int w, int h, const TiledImage8& mask)
{
    return BlitMasked(op, store, dx, dy, coverage, sx, sy, w, h, mask, BlendRowMasked8To8);
}

bool BlitTiledMasked8To1(const TPaintOp8& op, TiledImage1& store, int dx, int dy, const TiledImage8& coverage, int sx,
                         int sy, int w, int h, const TiledImage8& mask)
{
    return BlitMasked(op, store, dx, dy, coverage, sx, sy, w, h, mask, BlendRowMasked8To1);
}

void PaintCoverageOnto32(TBpp32 colour, bool protectAlpha, const TiledImage8& coverage, const TiledImage8* mask,
                         TiledImage32& store, int dx, int dy)
{
    (void)BlitCoverage(CoverageOp32(colour, protectAlpha), coverage, mask, store, dx, dy, BlitTiledMasked8To32,
                       BlitTiled8To32);
}

void PaintCoverageOnto8(TBpp32 colour, const TiledImage8& coverage, const TiledImage8* mask, TiledImage8& store,
                        int dx, int dy)
{
    (void)BlitCoverage(CoverageOp8(colour), coverage, mask, store, dx, dy, BlitTiledMasked8To8, BlitTiled8To8);
}

void PaintCoverageOnto1(TBpp32 colour, const TiledImage8& coverage, const TiledImage8* mask, TiledImage1& store,
                        int dx, int dy)
{
    (void)BlitCoverage(OneBitOp(colour), coverage, mask, store, dx, dy, BlitTiledMasked8To1, BlitTiled8To1);
}

TRect PaintCoverageInto32(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                          CMangaHistory& history, const std::string& undoName)
{
    CMangaLayer* layer = LayerOfKind(document, kLayer32bpp);
    if (!layer)
        return TRect();
    return PaintThrough(
        document, *layer, layer->store32, coverage, history, undoName,
        [&](const TiledImage8* mask, int dx, int dy) {
            PaintCoverageOnto32(colour, layer->protectAlpha, coverage, mask, layer->store32, dx, dy);
        });
}

TRect PaintCoverageInto8(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                         CMangaHistory& history, const std::string& undoName)
{
    CMangaLayer* layer = LayerOfKind(document, kLayer8bpp);
    if (!layer)
        return TRect();
    return PaintThrough(
        document, *layer, layer->store8, coverage, history, undoName,
        [&](const TiledImage8* mask, int dx, int dy) {
            PaintCoverageOnto8(colour, coverage, mask, layer->store8, dx, dy);
        });
}

TRect PaintCoverageInto1(TBpp32 colour, const TiledImage8& coverage, CMangaDocument& document,
                         CMangaHistory& history, const std::string& undoName)
{
    CMangaLayer* layer = LayerOfKind(document, kLayer1bpp);
    if (!layer)
        return TRect();
    return PaintThrough(
        document, *layer, layer->store1, coverage, history, undoName,
        [&](const TiledImage8* mask, int dx, int dy) {
            PaintCoverageOnto1(colour, coverage, mask, layer->store1, dx, dy);
        });
}

TRect PaintCoverageInto1Halftone(TBpp32 colour, const TiledImage8& coverage, int ruling, int resolution,
                                 CMangaDocument& document, CMangaHistory& history, const std::string& undoName)
{
    CMangaLayer* layer = LayerOfKind(document, kLayer1bpp);
    if (!layer)
        return TRect();
    const CMangaSelection* selection = document.CurrentSelectionMask();
    const bool useMask = SelectionInUse(selection);
    const TRect b = coverage.TileBounds();
    if (b.IsNull())
        return TRect();
    TiledImage1 dots;
    if (!dots.Resize(coverage.width, coverage.height))
        throw std::bad_alloc();
    CHalftoneScreen screen;
    screen.Build(1, ruling, resolution);
    HalftoneRect(dots, coverage, TRect(0, 0, coverage.width, coverage.height), screen,
                 TScreenOrigin{layer->ofsx, layer->ofsy}, nullptr);
    if (dots.MissedTiles() != 0)
        throw std::bad_alloc();
    const TRect r = RecordArea(b, *layer, selection, useMask);
    // No erase case here: the colour alone decides between set and clear.
    const int bit = LuminanceOf(colour) < 128 ? 1 : 0;
    const int dx = b.x - layer->ofsx;
    const int dy = b.y - layer->ofsy;
    return PaintedWholeOrTakenBack(document, *layer, history, r, undoName, [&] {
        if (useMask) {
            const TiledImage8& mask = selection->mask;
            for (int y = std::max(b.y, 0); y < std::min(b.y + b.height, coverage.height); ++y)
                for (int x = std::max(b.x, 0); x < std::min(b.x + b.width, coverage.width); ++x)
                    if (dots.GetPixel(x, y) && mask.GetPixel(x, y) >= 128)
                        layer->store1.SetPixel(x - layer->ofsx, y - layer->ofsy, static_cast<TBpp1>(bit));
        } else {
            TiledImage1::PaintOp op;
            op.mode = CoverageMode1(bit);
            (void)layer->store1.BlitRect(op, dx, dy, dots, b.x, b.y, b.width, b.height);
        }
        layer->store1.Compact(TRect(dx, dy, b.width, b.height));
    });
}

} // namespace vorn
