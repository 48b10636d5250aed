#include "engine/edit/selection_grow_commands.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/selection_step.h"
#include "engine/filter/morphology.h"
#include "engine/history/manga_history.h"

#include <string>

namespace vorn {
namespace {

CMangaSelection* MaskToChange(const TEditContext& context)
{
    if (EditingRefused(context) || !context.history)
        return nullptr;
    return context.document->CurrentSelectionMask();
}

TRect WholeMask(const CMangaSelection& selection)
{
    return TRect(0, 0, selection.mask.width, selection.mask.height);
}

bool Grow(TiledImage8& image, int radius, bool round, TProgressCallback progress)
{
    return round ? DilateTiled8Round(image, radius, progress) : DilateTiled8(image, radius, progress);
}

bool Shrink(TiledImage8& image, int radius, bool round, TProgressCallback progress)
{
    return round ? ErodeTiled8Round(image, radius, 1, progress) : ErodeTiled8(image, radius, progress);
}

// The band of the border fill as coverage in document coordinates: how much
// more selected each pixel is in the grown copy than in the shrunk one. False
// when a copy cannot be made.
bool BorderBand(const TiledImage8& mask, int position, int width, bool round, TProgressCallback progress,
                TiledImage8& band)
{
    if (!band.Resize(mask.width, mask.height))
        return false;
    TiledImage8 inner;
    int grow = 0;
    int shrink = 0;
    switch (position) {
    case kBorderInside:
        shrink = width;
        break;
    case kBorderOutside:
        grow = width;
        break;
    case kBorderOnEdge:
        // An odd width puts the extra pixel outside the edge.
        shrink = width / 2;
        grow = width - shrink;
        break;
    default:
        return true;
    }
    if (!band.Assign(mask) || !inner.Assign(mask))
        return false;
    (void)Grow(band, grow, round, progress);
    (void)Shrink(inner, shrink, round, progress);
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtract;
    (void)BlitTiled8To8(op, band, 0, 0, inner, 0, 0, inner.width, inner.height);
    band.CompactAll();
    return true;
}

void ChangeLayer(const TEditContext& context, bool grow, int radius, TProgressCallback progress,
                 const std::string& name)
{
    if (EditingRefused(context) || !context.history)
        return;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = PaintableActiveLayer(document);
    if (!layer)
        return;
    CEngineBusyScope busy;
    const int index = document.ActiveIndex();
    if (layer->kind == kLayer1bpp) {
        TiledImage1& store = layer->store1;
        context.history->RecordPixels1(store, TRect(0, 0, store.width, store.height), index, name);
        (void)(grow ? DilateTiled1(store, radius, progress) : ErodeTiled1(store, radius, progress));
    } else if (layer->kind == kLayer8bpp) {
        TiledImage8& store = layer->store8;
        context.history->RecordPixels8(store, TRect(0, 0, store.width, store.height), index, name);
        (void)(grow ? DilateTiled8(store, radius, progress) : ErodeTiled8(store, radius, progress));
    }
    NotifyLayerChanged(document, *layer, true);
}

} // namespace

void SelectExtend(const TEditContext& context, int radius, bool round, TProgressCallback progress)
{
    CMangaSelection* selection = MaskToChange(context);
    if (!selection)
        return;
    CEngineBusyScope busy;
    CSelectionStep step(context, *selection, WholeMask(*selection), "Select (Extend)");
    (void)Grow(selection->mask, radius, round, progress);
    if (!step.Commit())
        return;
    selection->outline.Build(selection->mask);
    selection->shape = kSelectionOther;
    const TRect b = selection->mask.TileBounds();
    NotifySelectionRegionChanged(*context.document, *selection, b.x, b.y, b.width, b.height);
}

void SelectShrink(const TEditContext& context, int radius, bool round, TProgressCallback progress)
{
    CMangaSelection* selection = MaskToChange(context);
    if (!selection)
        return;
    CEngineBusyScope busy;
    CSelectionStep step(context, *selection, WholeMask(*selection), "Select (Shrink)");
    // Shrinking changes nothing outside the bounds it starts from.
    const TRect b = selection->mask.TileBounds();
    (void)Shrink(selection->mask, radius, round, progress);
    if (!step.Commit())
        return;
    selection->outline.Build(selection->mask);
    selection->shape = kSelectionOther;
    NotifySelectionRegionChanged(*context.document, *selection, b.x, b.y, b.width, b.height);
}

int FillBorder(const TEditContext& context, TBpp32 colour, int position, int width, bool round,
               TProgressCallback progress)
{
    if (EditingRefused(context) || !context.history)
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = PaintableActiveLayer(document);
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (!layer || layer->IsVector() || !SelectionInUse(selection))
        return kUpdateNone;
    if (!layer->IsRaster())
        return kUpdateLayerNewNaviLayout;
    TiledImage8 band;
    if (!BorderBand(selection->mask, position, width, round, progress, band))
        return kUpdateNone;
    const TRect t = band.TileBounds();
    const TRect m(t.x - layer->ofsx, t.y - layer->ofsy, t.width, t.height);
    const int index = document.ActiveIndex();
    const std::string name = "Fill (Border)";
    switch (layer->kind) {
    case kLayer32bpp: {
        context.history->RecordPixels32(layer->store32, m, index, name);
        TPaintOp32 op;
        op.mode = EPaintMode::kNormal;
        op.coverageColour = colour;
        (void)BlitTiled8To32(op, layer->store32, m.x, m.y, band, t.x, t.y, t.width, t.height);
        break;
    }
    case kLayer8bpp: {
        context.history->RecordPixels8(layer->store8, m, index, name);
        TPaintOp8 op;
        op.mode = EPaintMode::kCoverageValue;
        op.coverageColour = InkOfLuminance(colour);
        (void)BlitTiled8To8(op, layer->store8, m.x, m.y, band, t.x, t.y, t.width, t.height);
        break;
    }
    default: {
        context.history->RecordPixels1(layer->store1, m, index, name);
        TPaintOp8 op;
        op.mode = EPaintMode::kOr;
        (void)BlitTiled8To1(op, layer->store1, m.x, m.y, band, t.x, t.y, t.width, t.height);
        break;
    }
    }
    NotifyLayerRegionChanged(document, *layer, m.x, m.y, m.width, m.height);
    return kUpdateLayerNewNaviLayout;
}

void LayerExtend(const TEditContext& context, int radius, TProgressCallback progress)
{
    ChangeLayer(context, true, radius, progress, "Layer (Extend)");
}

void LayerShrink(const TEditContext& context, int radius, TProgressCallback progress)
{
    ChangeLayer(context, false, radius, progress, "Layer (Shrink)");
}

} // namespace vorn
