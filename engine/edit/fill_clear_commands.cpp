#include "engine/edit/fill_clear_commands.h"

#include "engine/brush/tool_settings.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

const char* const kFillName = "Fill (Selected)";
const char* const kClearName = "Clear (Selected)";

// The mask (selection rectangle s, document coordinates) blitted as coverage
// into the layer's store at r, by the depth's mode for filling or clearing.
void BlitMask(CMangaLayer& layer, const TiledImage8& mask, const TRect& s, const TRect& r, bool fill,
              TBpp32 colour)
{
    switch (layer.kind) {
    case kLayer32bpp: {
        TPaintOp32 op;
        op.mode = CoverageMode32(!fill, layer.protectAlpha);
        op.coverageColour = colour;
        (void)BlitTiled8To32(op, layer.store32, r.x, r.y, mask, s.x, s.y, s.width, s.height);
        layer.store32.Compact(r);
        break;
    }
    case kLayer8bpp: {
        TPaintOp8 op;
        op.mode = CoverageMode8(!fill);
        op.coverageColour = InkOfLuminance(colour);
        (void)BlitTiled8To8(op, layer.store8, r.x, r.y, mask, s.x, s.y, s.width, s.height);
        layer.store8.Compact(r);
        break;
    }
    case kLayer1bpp: {
        TPaintOp8 op;
        op.mode = CoverageMode1(fill);
        (void)BlitTiled8To1(op, layer.store1, r.x, r.y, mask, s.x, s.y, s.width, s.height);
        layer.store1.Compact(r);
        break;
    }
    default:
        break;
    }
}

// The selection's tile bounds in the layer's coordinates.
TRect LayerArea(const CMangaLayer& layer, const TRect& s)
{
    return TRect(s.x - layer.ofsx, s.y - layer.ofsy, s.width, s.height);
}

// The positions of the store that hold content (a tile or a fill not 0).
TRect StoreTileBounds(const CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return layer.store32.TileBounds();
    case kLayer8bpp:
        return layer.store8.TileBounds();
    default:
        return layer.store1.TileBounds();
    }
}

void EmptyStore(CMangaLayer& layer)
{
    switch (layer.kind) {
    case kLayer32bpp:
        layer.store32.Clear();
        break;
    case kLayer8bpp:
        layer.store8.Clear();
        break;
    default:
        layer.store1.Clear();
        break;
    }
}

// Whether the layer's store holds content anywhere in r (layer coordinates).
bool HoldsContentIn(const CMangaLayer& layer, const TRect& r)
{
    TRect held;
    held.SetIntersection(StoreTileBounds(layer), r);
    return held.width > 0 && held.height > 0;
}

// Whether every pixel of the store reads v.
template <class T>
bool ReadsAllOver(const TiledImage<T>& store, typename TiledImage<T>::Pixel v)
{
    TiledImage<T> filled;
    if (!filled.Resize(store.width, store.height))
        return false;
    filled.Fill(v);
    return SameTiledPixels(filled, store, TRect(0, 0, store.width, store.height));
}

// Whether filling the whole layer with the colour (alpha not protected)
// leaves every pixel as it was.
bool FillLeavesAsItIs(const CMangaLayer& layer, TBpp32 colour)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return ReadsAllOver(layer.store32, colour);
    case kLayer8bpp:
        return ReadsAllOver(layer.store8, InkOfLuminance(colour));
    default:
        return ReadsAllOver(layer.store1, TBpp1{1});
    }
}

// Fills or clears the layer through the selection in use, recorded as one
// step when a pixel changed (a clear where the layer has no content, a fill
// with the colour the area has, change none); false, with nothing done, when
// no selection is in use.
bool PaintThroughSelection(const TEditContext& context, CMangaLayer& layer, bool fill, TBpp32 colour)
{
    CMangaDocument& document = *context.document;
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (!SelectionInUse(selection))
        return false;
    const TRect s = selection->mask.TileBounds();
    const TRect r = LayerArea(layer, s);
    if (!fill && !HoldsContentIn(layer, r))
        return true;
    bool changed = false;
    WriteWholeOrTakeBack(context, [&] {
        CLayerPixelStep step(*context.history, layer, document.ActiveIndex(), r, fill ? kFillName : kClearName);
        const CLayerTileWatch watch(layer);
        BlitMask(layer, selection->mask, s, r, fill, colour);
        changed = step.Commit();
        return watch.Whole();
    });
    if (changed)
        NotifyLayerRectChanged(document, layer, r);
    return true;
}

// Fill and clear of the active layer: through the selection in use where
// there is one, else over the whole layer by whole(document, layer, index).
template <class TWhole>
int PaintActiveLayer(const TEditContext& context, bool fill, TBpp32 colour, TWhole whole)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = PaintableActiveLayer(document);
    if (!layer)
        return kUpdateNone;
    if (!layer->IsRaster())
        return kUpdateLayerNewNaviLayout;
    if (!PaintThroughSelection(context, *layer, fill, colour))
        whole(document, *layer, document.ActiveIndex());
    return kUpdateLayerNewNaviLayout;
}

} // namespace

int FillSelection(const TEditContext& context, TBpp32 colour)
{
    if (EditingRefused(context) || !context.history || context.pressInProgress)
        return kUpdateNone;
    return PaintActiveLayer(context, true, colour, [&](CMangaDocument& document, CMangaLayer& layer, int index) {
        const TRect r(0, 0, layer.GetWidth(), layer.GetHeight());
        // A fill that gives every pixel one value is compared with a store of
        // that value held in fill values alone, so a large layer is not
        // copied for it; only the fill that keeps a protected alpha is.
        const bool keepsAlpha = layer.kind == kLayer32bpp && layer.protectAlpha;
        if (!keepsAlpha && FillLeavesAsItIs(layer, colour))
            return;
        bool changed = false;
        WriteWholeOrTakeBack(context, [&] {
            std::optional<CLayerPixelStep> step;
            if (keepsAlpha)
                step.emplace(*context.history, layer, index, r, kFillName);
            else if (!RecordedOrWithdrawn(*context.history, [&] {
                         return RecordLayerPixels(*context.history, layer, r, index, kFillName);
                     }))
                return false;
            const CLayerTileWatch watch(layer);
            switch (layer.kind) {
            case kLayer32bpp:
                if (layer.protectAlpha)
                    (void)layer.store32.FillRectBlend(r.x, r.y, r.width, r.height, colour, 255);
                else
                    layer.store32.Fill(colour);
                break;
            case kLayer8bpp:
                layer.store8.Fill(InkOfLuminance(colour));
                break;
            default:
                layer.store1.Fill(1);
                break;
            }
            changed = !step || step->Commit();
            return watch.Whole();
        });
        if (changed)
            NotifyLayerRectChanged(document, layer, r);
    });
}

int FillSelectionForeColor(const TEditContext& context)
{
    if (!context.toolSettings)
        return kUpdateNone;
    return FillSelection(context, context.toolSettings->foreColor);
}

int ClearSelectionArea(const TEditContext& context)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    return PaintActiveLayer(context, false, 0, [&](CMangaDocument& document, CMangaLayer& layer, int index) {
        // Only the tiles with content are recorded; clearing an empty layer
        // changes nothing and makes no step.
        const TRect held = StoreTileBounds(layer);
        if (held.width <= 0 || held.height <= 0)
            return;
        RecordWholeOrThrow(*context.history,
                           [&] { return RecordLayerPixels(*context.history, layer, held, index, kClearName); });
        EmptyStore(layer);
        NotifyLayerCleared(document, layer);
        document.ClearWorkBuffer();
    });
}

int ClearSelectionAreaLayers(const TEditContext& context)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    const CMangaSelection* selection = document.CurrentSelectionMask();
    const bool masked = SelectionInUse(selection);
    const TRect s = masked ? selection->mask.TileBounds() : TRect();
    // Hidden, locked and non-raster layers are left out before recording,
    // and so are layers without content where the clear reaches, which it
    // leaves as they are: a panel selection of only such layers records no
    // step.
    std::vector<int> indices;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const CMangaLayer* layer = document.GetLayer(i);
        if (!document.layers.IsSelected(i) || !layer->IsRaster() || !layer->visible || document.IsLockedInTree(i))
            continue;
        if (HoldsContentIn(*layer, masked ? LayerArea(*layer, s) : StoreTileBounds(*layer)))
            indices.push_back(i);
    }
    if (indices.empty())
        return kUpdateNone;
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordLayerList(document, indices, kClearName); }))
            return false;
        bool whole = true;
        for (int i : indices) {
            CMangaLayer& layer = *document.GetLayer(i);
            if (masked) {
                const TRect r = LayerArea(layer, s);
                const CLayerTileWatch watch(layer);
                BlitMask(layer, selection->mask, s, r, false, 0);
                whole = whole && watch.Whole();
                NotifyLayerRectChanged(document, layer, r);
            } else {
                EmptyStore(layer);
                NotifyLayerCleared(document, layer);
            }
        }
        return whole;
    });
    return kUpdateNone;
}

int ClearLayers(const TEditContext& context)
{
    if (!context.document || context.pressInProgress)
        return kUpdateNone;
    if (context.document->layers.SelectedCount() >= 2)
        return ClearSelectionAreaLayers(context);
    return ClearSelectionArea(context);
}

} // namespace vorn
