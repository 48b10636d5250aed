#include "engine/edit/material_commands.h"

#include "engine/brush/tool_settings.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_quad.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/texture_fill.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <new>

namespace vorn {
namespace {

// The active raster layer that may change, or null.
CMangaLayer* RasterTarget(const TEditContext& context)
{
    if (EditingRefused(context) || !context.history)
        return nullptr;
    CMangaLayer* layer = PaintableActiveLayer(*context.document);
    return layer && layer->IsRaster() ? layer : nullptr;
}

// The active layer that may change with a current material item, or null.
CMangaLayer* ItemTarget(const TEditContext& context)
{
    CMangaLayer* layer = RasterTarget(context);
    return layer && layer->materials.GetCurrent() ? layer : nullptr;
}

// Records the step with record(), then runs change() on the items and draws
// their overlay again. A step that cannot be had, a change memory ran out
// in, or an overlay that cannot be drawn whole goes back with the step, the
// items and their overlay as they were, and the command ends as memory
// running out: a step standing over an overlay with holes would show and
// save the items short.
template <class TRecord, class TChange>
void ChangeItemsWholeOrTakeBack(const TEditContext& context, CMangaMaterialList& materials, TRecord&& record,
                                TChange&& change)
{
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history, record))
            return false;
        change();
        return materials.RenderWhole();
    });
}

// The item just added (the current one) recorded under undoName, with
// `pixels` as what a redo needs, and the overlay drawn with it. An item whose
// step cannot be had or whose overlay cannot be drawn whole goes again, with
// no step, and the command ends as memory running out; the overlay is drawn
// again without it, or marked to be drawn before it shows.
void RecordAddedOrTakeOut(const TEditContext& context, CMangaLayer& layer, const TiledImage32& pixels,
                          const char* undoName)
{
    CMangaMaterialList& materials = layer.materials;
    CTentativeStep step(*context.history);
    try {
        RecordWholeOrThrow(*context.history, [&] {
            return context.history->RecordMaterialAdded(layer, context.document->ActiveIndex(), pixels, undoName);
        });
        if (!materials.RenderWhole())
            throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        step.Withdraw();
        materials.items.RemoveAt(materials.items.CurrentIndex());
        try {
            materials.Render();
        } catch (const std::bad_alloc&) {
            materials.overlayIncomplete = true;
        }
        throw;
    }
}

// The overlay blended into the layer's pixels; false when a blit ran short.
bool BlendOverlay(CMangaLayer& layer)
{
    const TiledImage32& overlay = layer.materials.overlay;
    const int x = -layer.ofsx;
    const int y = -layer.ofsy;
    switch (layer.kind) {
    case kLayer32bpp: {
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        return BlitTiled32To32(op, layer.store32, x, y, overlay, 0, 0, overlay.width, overlay.height);
    }
    case kLayer8bpp: {
        TPaintOp8 op;
        op.mode = EPaintMode::kNormal;
        return BlitTiled32To8(op, layer.store8, x, y, overlay, 0, 0, overlay.width, overlay.height);
    }
    default: {
        TPaintOp8 op;
        op.mode = EPaintMode::kColourNormal;
        return BlitTiled32To1(op, layer.store1, x, y, overlay, 0, 0, overlay.width, overlay.height);
    }
    }
}

} // namespace

bool AddMaterial(const TEditContext& context, CImage32& image, int x, int y)
{
    CMangaLayer* layer = RasterTarget(context);
    if (!layer || !layer->materials.CanAdd())
        return false;
    if (layer->kind != kLayer32bpp)
        (void)image.BitOp(6, 0);
    TMaterialState state;
    state.x = x;
    state.y = y;
    // A picture that cannot be copied whole adds nothing.
    CMangaMaterialList& materials = layer->materials;
    if (!materials.AddBitmap(image, state, false))
        throw std::bad_alloc();
    // Recorded after the add, with the pixels a redo needs: copied from the
    // new item tile for tile, not through another copy of the picture.
    RecordAddedOrTakeOut(context, *layer, materials.GetCurrent()->image, "Add Material");
    context.document->MarkModified();
    return true;
}

bool AddMaterialKoma(const TEditContext& context, int left, int top, int width, int height, int lineWidth,
                     bool useForeColour)
{
    CMangaLayer* layer = RasterTarget(context);
    if (!layer || !layer->materials.CanAdd())
        return false;
    const CToolSettings* settings = context.toolSettings;
    TBpp32 colour = 0xff000000u;
    if (useForeColour && settings)
        colour = settings->ForeColor() | 0xff000000u;
    if (layer->kind == kLayer8bpp) {
        const TBpp32 fore = settings ? settings->ForeColor() : 0xff000000u;
        const TBpp32 g = static_cast<TBpp32>(LuminanceOf(fore));
        colour = 0xff000000u | g << 16 | g << 8 | g;
    } else if (layer->kind == kLayer1bpp) {
        colour = settings && !settings->ForeAsBit() ? 0xffffffffu : 0xff000000u;
    }
    TMaterialState state;
    state.x0 = left;
    state.y0 = top;
    state.x1 = static_cast<double>(left) + width;
    state.y1 = static_cast<double>(top) + height;
    state.color = colour;
    state.fw = lineWidth;
    // A frame whose item cannot be had adds nothing.
    CMangaMaterialList& materials = layer->materials;
    const int count = materials.Count();
    materials.AddFrame(state, true, false);
    if (materials.Count() != count + 1)
        throw std::bad_alloc();
    const TiledImage32 none;
    RecordAddedOrTakeOut(context, *layer, none, "Add Material (Koma)");
    context.document->MarkModified();
    return true;
}

void DeleteMaterial(const TEditContext& context)
{
    CMangaLayer* layer = ItemTarget(context);
    if (!layer)
        return;
    TMaterialItems& items = layer->materials.items;
    ChangeItemsWholeOrTakeBack(
        context, layer->materials,
        [&] {
            return context.history->RecordMaterialDeleted(*layer, context.document->ActiveIndex(), "Delete Material");
        },
        [&] {
            items.RemoveAt(items.CurrentIndex());
            items.SyncSelection();
        });
    context.document->MarkModified();
}

namespace {

void MoveCurrent(const TEditContext& context, int step, const std::string& undoName)
{
    CMangaLayer* layer = ItemTarget(context);
    if (!layer)
        return;
    TMaterialItems& items = layer->materials.items;
    const int from = items.CurrentIndex();
    const int to = from + step;
    if (to < 0 || to >= items.Count())
        return;
    ChangeItemsWholeOrTakeBack(
        context, layer->materials,
        [&] {
            context.history->RecordMaterialOrder(*layer, context.document->ActiveIndex(), from, to, undoName);
            return true;
        },
        [&] {
            (void)items.Move(to, from);
            items.list.current = to;
            items.selected.current = to;
        });
    context.document->MarkModified();
}

} // namespace

void RaiseMaterial(const TEditContext& context, const std::string& undoName)
{
    MoveCurrent(context, 1, undoName);
}

void LowerMaterial(const TEditContext& context, const std::string& undoName)
{
    MoveCurrent(context, -1, undoName);
}

void ResetMaterial(const TEditContext& context, bool resetScale, bool resetAngle, const std::string& undoName)
{
    CMangaLayer* layer = ItemTarget(context);
    if (!layer)
        return;
    ChangeItemsWholeOrTakeBack(
        context, layer->materials,
        [&] { return context.history->RecordMaterialState(*layer, context.document->ActiveIndex(), undoName); },
        [&] {
            TMaterialState& state = layer->materials.GetCurrent()->state;
            if (resetScale) {
                state.mulx = 1.0;
                state.muly = 1.0;
            }
            if (resetAngle)
                state.rot = 0.0;
        });
    context.document->MarkModified();
}

void RasterizeMaterials(const TEditContext& context, const std::string& undoName)
{
    CMangaLayer* layer = RasterTarget(context);
    if (!layer || !layer->materials.HasItems())
        return;
    // An overlay with holes would be baked into the pixels as they are.
    if (!layer->materials.MendOverlay())
        throw std::bad_alloc();
    CMangaDocument& document = *context.document;
    // Pixels that could not take the whole overlay go back with the step,
    // the items and their overlay with them.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return context.history->RecordLayer(*layer, document.ActiveIndex(), undoName); }))
            return false;
        const CLayerTileWatch watch(*layer);
        const bool blended = BlendOverlay(*layer);
        layer->materials.Clear();
        return blended && watch.Whole();
    });
    document.MarkModified();
    NotifyLayerChanged(document, *layer, true);
}

namespace {

// The texture fill of FillTextureOp; false, with its step taken back, when
// the layer could not take the whole result. A refusal counts as done.
bool FillTextureWhole(const TEditContext& context, const TiledImage32* pattern32, const TiledImage8* pattern8,
                      const TiledImage1* pattern1, TTextureParams& params)
{
    if (EditingRefused(context) || !context.history)
        return true;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (!layer || !selection)
        return true;
    const TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    const TRect bounds = mask ? mask->TileBounds() : TRect(0, 0, selection->mask.width, selection->mask.height);
    const TRect area(bounds.x - layer->ofsx, bounds.y - layer->ofsy, bounds.width, bounds.height);
    params.maskOffsetX = layer->ofsx;
    params.maskOffsetY = layer->ofsy;
    if (!PaintableActiveLayer(document) || !layer->IsRaster())
        return true;
    const std::string name = "Fill (Texture)";
    const int index = document.ActiveIndex();
    const TDabDither* dither = &DitherOf(document);
    const bool whole = WrittenWholeOrTakenBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history,
                                 [&] { return RecordLayerPixels(*context.history, *layer, area, index, name); }))
            return false;
        TiledImage32* t32 = layer->kind == kLayer32bpp ? &layer->store32 : nullptr;
        TiledImage8* t8 = layer->kind == kLayer8bpp ? &layer->store8 : nullptr;
        TiledImage1* t1 = layer->kind == kLayer1bpp ? &layer->store1 : nullptr;
        const CLayerTileWatch watch(*layer);
        if (pattern32)
            FillTexture32(t32, t8, t1, area, mask, pattern32, params, dither);
        if (pattern8)
            FillTexture8(t32, t8, t1, area, mask, pattern8, params, dither);
        if (pattern1)
            FillTexture1(t32, t8, t1, area, mask, pattern1, params, dither);
        return watch.Whole();
    });
    if (whole)
        NotifyLayerRectChanged(document, *layer, area);
    return whole;
}

} // namespace

void FillTextureOp(const TEditContext& context, const TiledImage32* pattern32, const TiledImage8* pattern8,
                   const TiledImage1* pattern1, TTextureParams& params)
{
    if (!FillTextureWhole(context, pattern32, pattern8, pattern1, params))
        throw std::bad_alloc();
}

bool SetFrameBorder(const TEditContext& context, int lineWidth, TBpp32 color)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    CMangaMaterial* item = layer ? layer->materials.GetCurrent() : nullptr;
    if (!item || (item->type != kMaterialFrameRect && item->type != kMaterialFramePoly))
        return false;
    // The overlay drawn short or stopped by memory running out goes back
    // with the step.
    WriteWholeOrTakeBack(context, [&] {
        if (!RecordedOrWithdrawn(*context.history, [&] {
                return context.history->RecordMaterialState(*layer, document.ActiveIndex(), "");
            }))
            return false;
        item->state.fw = lineWidth;
        item->state.color = color;
        layer->materials.Render();
        return layer->materials.MendOverlay();
    });
    document.MarkModified();
    return true;
}

bool FillPatternOp(const TEditContext& context, const TiledImage32& tile, TTextureParams& params)
{
    if (!context.history)
        return false;
    // The fill records its own step and refuses silently; compaction follows
    // only a fill that happened, so a refusal leaves no trace. A stopped undo
    // or redo the fill would finish first moves the stamp too: it goes first.
    FinishStoppedStep(context);
    const std::int32_t serial = context.history->serial;
    if (!FillTextureWhole(context, &tile, nullptr, nullptr, params) || context.history->serial == serial)
        return false;
    CompactCurrentLayer(context);
    return true;
}

} // namespace vorn
