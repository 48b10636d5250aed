#include "engine/edit/auto_select.h"

#include "engine/brush/tool_settings.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/flood_fill.h"
#include "engine/edit/leak_check.h"
#include "engine/edit/mask_antialias.h"
#include "engine/edit/selection_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/morphology.h"
#include "engine/history/manga_history.h"
#include "engine/support/dialog_wait.h"

#include <cstdint>
#include <new>
#include <string>

namespace vorn {
namespace {

const CToolSettings& Settings(const TEditContext& context)
{
    static const CToolSettings defaults;
    return context.toolSettings ? *context.toolSettings : defaults;
}

// The region sized to w x h, or memory running out.
void SizeRegion(TiledImage8& region, int w, int h)
{
    if (!region.Resize(w, h))
        throw std::bad_alloc();
}

// The region of the active layer in its own coordinates (seed already moved
// by the layer offset); a vector layer's objects are rendered first.
bool FindOnLayer(const TEditContext& context, CMangaLayer& layer, TiledImage8& region, int x, int y,
                 TProgressCallback progress)
{
    const CToolSettings& settings = Settings(context);
    const int tolerance = settings.wandTolerance;
    CMangaDocument& doc = *context.document;
    if (settings.wandLeakGap != 0) {
        if (!layer.IsRaster())
            return false;
        return AutoSelectLeakLayer(context, x, y, &layer, nullptr, &region, 1);
    }
    switch (layer.kind) {
    case kLayer32bpp: {
        SizeRegion(region, layer.store32.width, layer.store32.height);
        if (!layer.materials.HasItems())
            return FloodFillTiled32(layer.store32, region, x, y, 255, tolerance, nullptr);
        // The layer as the canvas shows it, or memory running out: a copy
        // with a part missing would select another region.
        TiledImage32 copy;
        if (!copy.Assign(layer.store32))
            throw std::bad_alloc();
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        const std::uint32_t missed = copy.MissedTiles();
        (void)BlitTiledAll32To32(op, copy, -layer.ofsx, -layer.ofsy, layer.materials.overlay);
        if (copy.MissedTiles() != missed)
            throw std::bad_alloc();
        return FloodFillTiled32(copy, region, x, y, 255, tolerance, nullptr);
    }
    case kLayer8bpp:
        SizeRegion(region, layer.store8.width, layer.store8.height);
        return FloodFillTiled8(layer.store8, region, x, y, 255, tolerance, nullptr);
    case kLayer1bpp:
        SizeRegion(region, layer.store1.width, layer.store1.height);
        return FloodFillTiled1(layer.store1, region, x, y, 255, tolerance, nullptr);
    case kLayerVector: {
        // The objects drawn whole, or memory running out: a picture that
        // could not be drawn is no click where nothing was found, and one
        // with a part missing would select another region.
        TiledImage32 render;
        if (!render.Resize(doc.width, doc.height) || !layer.RasterizeVector(render, progress)
            || render.MissedTiles() != 0)
            throw std::bad_alloc();
        SizeRegion(region, doc.width, doc.height);
        return FloodFillTiled32(render, region, x, y, 255, tolerance, nullptr);
    }
    default:
        return false;
    }
}

// The region grown by `expand` pixels and smoothed, or memory running out:
// a region with a tile left out would select less than it found.
void FinishRegion(TiledImage8& region, int expand, bool smooth, TProgressCallback progress)
{
    if (expand != 0 && !DilateTiled8(region, expand, progress))
        throw std::bad_alloc();
    if (smooth && !AntialiasMaskEdges(region, region.TileBounds()))
        throw std::bad_alloc();
    if (region.MissedTiles() != 0)
        throw std::bad_alloc();
}

// The mask rectangle the region (at offset ox, oy) covers, tile bounds.
TRect RegionArea(const TiledImage8& region, int ox, int oy)
{
    const TRect bounds = region.TileBounds();
    return TRect(bounds.x + ox, bounds.y + oy, bounds.width, bounds.height);
}

// The region combined into the selection mask over its tile bounds: add,
// subtract, replace or copy. True when every tile the mask needed was made.
bool WriteRegion(CMangaSelection& selection, const TiledImage8& region, int ox, int oy, int combine, bool copyOther)
{
    const TRect bounds = region.TileBounds();
    TPaintOp8 op;
    op.opacity = 255;
    op.mode = combine == 2 ? EPaintMode::kSubtract
              : combine != 0 && combine != 1 && copyOther ? EPaintMode::kCopy
                                                          : EPaintMode::kColourAdd;
    const std::uint32_t missed = selection.mask.MissedTiles();
    if (combine == 0)
        selection.mask.Clear();
    (void)selection.mask.BlitRect(op, bounds.x + ox, bounds.y + oy, region, bounds.x, bounds.y, bounds.width,
                                  bounds.height);
    return selection.mask.MissedTiles() == missed;
}

// After the mask changed over r: a general shape, shown and outlined.
void ShowCombined(CMangaDocument& doc, CMangaSelection& selection, const TRect& r, int combine)
{
    selection.shape = kSelectionOther;
    if (combine == 0)
        NotifySelectionReplaced(doc, selection, r.x, r.y, r.width, r.height);
    else
        NotifySelectionRegionChanged(doc, selection, r.x, r.y, r.width, r.height);
    selection.outline.Build(selection.mask);
}

} // namespace

bool SelectAuto(const TEditContext& context, int x, int y, int combine, int expand, TProgressCallback progress)
{
    if (EditingRefused(context) || !context.history)
        return false;
    const CEngineBusyScope busy;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.ActiveLayer();
    CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !selection)
        return false;
    const CToolSettings& settings = Settings(context);
    const CDialogWaitScope wait;
    bool ok = false;
    int ox = 0, oy = 0;
    TiledImage8 region;
    if (settings.wandTarget == 0) {
        SizeRegion(region, doc.width, doc.height);
        if (settings.wandLeakGap != 0) {
            const bool mark = selection->mask.GetPixel(x, y) == 0 ? settings.wandOption : false;
            ok = AutoSelectLeakComposite(context, x, y, layer, &region, 1, mark);
        } else {
            ok = FloodFillComposite(doc, region, x, y, 255, settings.wandTolerance, settings.wandOption, nullptr,
                                    nullptr);
            doc.ReleaseCompositeTiles();
        }
    } else if (settings.wandTarget == 1) {
        ox = layer->ofsx;
        oy = layer->ofsy;
        ok = FindOnLayer(context, *layer, region, x - ox, y - oy, progress);
    }
    if (!ok)
        return false;
    FinishRegion(region, expand, settings.wandAA, progress);

    const CWaitCursorScope cursor;
    const TRect r = RegionArea(region, ox, oy);
    std::string name = "Select (Auto)";
    TRect undoArea = r;
    if (combine == 1) {
        name = "Select (+Auto)";
    } else if (combine == 2) {
        name = "Select (-Auto)";
    } else if (combine == 0) {
        undoArea = TRect(0, 0, selection->mask.width, selection->mask.height);
    }
    // The record keeps the shape the selection has now, so that undo gives
    // back a rectangle selection as a rectangle. A mask that cannot make a
    // tile the region needs is taken back with its step.
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *selection, undoArea, name);
        if (!WriteRegion(*selection, region, ox, oy, combine, false))
            return false;
        if (step.Commit())
            ShowCombined(doc, *selection, r, combine);
        return true;
    });
    return true;
}

bool SelectAutoBitLayer(const TEditContext& context, int x, int y, int combine, int expand,
                        TProgressCallback progress)
{
    if (EditingRefused(context))
        return false;
    const CEngineBusyScope busy;
    CMangaDocument& doc = *context.document;
    CMangaLayer* layer = doc.GetLayer(1);
    CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !selection || layer->store1.GetPixel(x, y) != 0)
        return false;
    const CDialogWaitScope wait;
    TiledImage8 region;
    SizeRegion(region, layer->store1.width, layer->store1.height);
    if (!FloodFillTiled1(layer->store1, region, x, y, 255, 1, nullptr))
        return false;
    FinishRegion(region, expand, Settings(context).wandAA, progress);
    // With no step to take it back, the mask's tiles the write can reach are
    // kept aside and put back when the mask could not make one it needed.
    TiledImage8& mask = selection->mask;
    const TRect r = RegionArea(region, 0, 0);
    const TRect reach = combine == 0 ? TRect(0, 0, mask.width, mask.height) : r;
    TiledImage8 kept;
    if (!KeepTiles(kept, mask, reach))
        throw std::bad_alloc();
    if (!WriteRegion(*selection, region, 0, 0, combine, true)) {
        ExchangeTiles(mask, kept, reach);
        throw std::bad_alloc();
    }
    ShowCombined(doc, *selection, r, combine);
    return true;
}

} // namespace vorn
