/*
 * Turns a click into a coverage mask the size of the canvas and paints that mask into the active
 * layer. BucketFill runs the refusals, derives a clip rectangle from the selection and picks the
 * search: composite or layer, each with or without gap closing. The plain searches fill a local
 * region and pass it to ApplyBucketRegion, while the gap-closing calls receive the colour, layer
 * and clip themselves. ApplyBucketRegion reshapes the mask first and reaches the document only in
 * its paint step, so memory that runs out before then costs nothing but the mask.
 */
#include "engine/edit/bucket_fill.h"

#include "engine/blend/blend_kernels.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/flood_fill.h"
#include "engine/edit/leak_check.h"
#include "engine/edit/mask_antialias.h"
#include "engine/filter/morphology.h"
#include "engine/support/clock.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/held_keys.h"
#include "platform/key_state.h"

#include <new>

namespace vorn {
namespace {

constexpr unsigned kSlotComposite = 29;
constexpr unsigned kSlotExtend = 25;
constexpr unsigned kSlotPaint = 31;
const char* const kUndoName = "Fill (Bucket)";

bool IsBlack(TBpp32 c)
{
    // The top byte is masked off, so 0xff000000 and 0x00000000 both count as black, while
    // 0x00010101 does not: there is no tolerance.
    return (c & 0x00ffffffu) == 0;
}

// Memory that ran out for the region or for what it is read from ends the
// fill, before anything changed, as memory running out: a region with a
// part missing would paint less, or more, than the painter asked for.
void NeedWhole(bool whole)
{
    if (!whole)
        throw std::bad_alloc();
}

// The region of the active layer alone, seed and region in canvas
// coordinates. An aligned layer (offset 0, canvas-sized, 32-bit without
// material items) is read in place, any other through a canvas copy at its
// exact offset.
bool FindOnLayer(const CMangaDocument& doc, const CMangaLayer& layer, TiledImage8& region, int x, int y,
                 int tolerance, const TRect* clip)
{
    const int w = doc.width, h = doc.height;
    // Only under these conditions do store and canvas coordinates agree, so that x, y and clip can
    // be used on the store untranslated; an offset of (3, 0) alone already forces the copy.
    const auto aligned = [&](int sw, int sh) { return layer.ofsx == 0 && layer.ofsy == 0 && sw == w && sh == h; };
    switch (layer.kind) {
    case kLayer32bpp: {
        if (aligned(layer.store32.width, layer.store32.height) && !layer.materials.HasItems())
            return FloodFillTiled32(layer.store32, region, x, y, 255, tolerance, clip);
        TiledImage32 copy;
        NeedWhole(CopyLayerToCanvas32(layer, w, h, copy));
        return FloodFillTiled32(copy, region, x, y, 255, tolerance, clip);
    }
    case kLayer8bpp: {
        if (aligned(layer.store8.width, layer.store8.height))
            return FloodFillTiled8(layer.store8, region, x, y, 255, tolerance, clip);
        TiledImage8 copy;
        NeedWhole(CopyLayerToCanvas8(layer, w, h, copy));
        return FloodFillTiled8(copy, region, x, y, 255, tolerance, clip);
    }
    case kLayer1bpp: {
        if (aligned(layer.store1.width, layer.store1.height))
            return FloodFillTiled1(layer.store1, region, x, y, 255, tolerance, clip);
        TiledImage1 copy;
        NeedWhole(CopyLayerToCanvas1(layer, w, h, copy));
        return FloodFillTiled1(copy, region, x, y, 255, tolerance, clip);
    }
    // Other kinds, folders among them, report no region, and BucketFill then paints nothing.
    default:
        return false;
    }
}

} // namespace

// Changes the region in place, so afterwards the caller's mask is no longer the one the search
// found.
void ApplyBucketRegion(const TEditContext& context, TiledImage8& region, TBpp32 colour, CMangaLayer* layer)
{
    if (!context.document || !context.history || !layer)
        return;
    static const CToolSettings defaults;
    const CToolSettings& settings = context.toolSettings ? *context.toolSettings : defaults;
    CMangaDocument& doc = *context.document;
    if (settings.bucketExtend != 0) {
        GetStopwatch().Start(kSlotExtend);
        // The sign picks the operation and the size is passed on as a positive number: 3 dilates
        // by 3, -3 erodes by 3.
        const bool extended = settings.bucketExtend > 0 ? DilateTiled8(region, settings.bucketExtend, nullptr)
                                                        : ErodeTiled8(region, -settings.bucketExtend, nullptr);
        // Stopped before NeedWhole can throw, so a failed step does not leave the slot running.
        GetStopwatch().Stop(kSlotExtend);
        NeedWhole(extended);
    }
    // Smoothing follows the resizing so that it works on the final edge.
    if (settings.bucketAA)
        NeedWhole(AntialiasMaskEdges(region, region.TileBounds()));
    // The last gate before the document changes: a region with even one missed tile throws here,
    // with layer and undo list untouched.
    NeedWhole(region.MissedTiles() == 0);
    GetStopwatch().Start(kSlotPaint);
    TRect painted;
    // The paint calls take the document and not the layer, which only chooses the depth and
    // receives the notification; BucketFill passes the active layer for it.
    switch (layer->kind) {
    case kLayer32bpp:
        painted = PaintCoverageInto32(colour, region, doc, *context.history, kUndoName);
        break;
    case kLayer8bpp:
        painted = PaintCoverageInto8(colour, region, doc, *context.history, kUndoName);
        break;
    case kLayer1bpp:
        painted = PaintCoverageInto1(colour, region, doc, *context.history, kUndoName);
        break;
    default:
        break;
    }
    GetStopwatch().Stop(kSlotPaint);
    if (!painted.IsNull())
        NotifyLayerRectChanged(doc, *layer, painted);
}

void BucketFill(const TEditContext& context, int x, int y, TBpp32 colour)
{
    if (!context.document || !context.history)
        return;
    CMangaDocument& doc = *context.document;
    static const CToolSettings defaults;
    const CToolSettings& settings = context.toolSettings ? *context.toolSettings : defaults;
    // The tests short-circuit, so the composite is read only when the check is on and Ctrl is up.
    if (settings.bucketPointCheck && !IsKeyHeld(kVkControl) && IsBlack(doc.PickCompositeColor(x, y)))
        return;
    if (EditingRefused(context))
        return;
    // Taken after EditingRefused, whose busy test would otherwise meet this fill's own flag.
    const CEngineBusyScope busy;
    CMangaLayer* layer = doc.ActiveLayer();
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    if (!layer || !layer->visible || layer->locked)
        return;
    // Declared outside the block because clip points to it until the search ends; a null clip
    // means no selection limits the fill.
    TRect clipRect;
    const TRect* clip = nullptr;
    if (SelectionInUse(selection)) {
        // Any value but 0 counts as selected, so a click on a faintly covered edge pixel still
        // fills.
        if (selection->mask.GetPixel(x, y) == 0)
            return;
        // Only a rectangle: in an L-shaped selection the search may cross the unselected corner,
        // and the mask takes effect when painting.
        clipRect = selection->mask.ContentBounds();
        clip = &clipRect;
    }
    const CDialogWaitScope wait;
    if (layer->kind == kLayerVector)
        return;

    // A target other than 0 or 1 matches neither branch and fills nothing.
    if (settings.bucketTarget == 0) {
        if (settings.bucketLeakGap != 0) {
            (void)BucketLeakComposite(context, x, y, colour, layer, clip, 1);
            return;
        }
        TiledImage8 region;
        NeedWhole(region.Resize(doc.width, doc.height));
        GetStopwatch().Start(kSlotComposite);
        const bool found = FloodFillComposite(doc, region, x, y, 255, settings.bucketTolerance, false, clip, nullptr);
        GetStopwatch().Stop(kSlotComposite);
        // Released whether or not a region was found, and before ApplyBucketRegion needs memory of
        // its own.
        doc.ReleaseCompositeTiles();
        if (found)
            ApplyBucketRegion(context, region, colour, layer);
    } else if (settings.bucketTarget == 1) {
        if (settings.bucketLeakGap != 0) {
            (void)BucketLeakLayer(context, x, y, colour, layer, clip, 1);
            return;
        }
        TiledImage8 region;
        NeedWhole(region.Resize(doc.width, doc.height));
        if (FindOnLayer(doc, *layer, region, x, y, settings.bucketTolerance, clip))
            ApplyBucketRegion(context, region, colour, layer);
    }
}

} // namespace vorn
