#include "engine/edit/selection_grow_commands.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/ink_values.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/selection_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/morphology.h"
#include "engine/history/manga_history.h"

#include <new>
#include <string>
#include <type_traits>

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

// How a grow or shrink went: a square pass fails only when memory runs out;
// a round one also stops, leaving the image as it was, when its progress
// callback asks. A stop is the painter's choice and is not reported; memory
// running out must be, or it would pass for a stop.
enum class EPass { kDone, kStopped, kOutOfMemory };

EPass PassEnd(bool done, bool stopped)
{
    return done ? EPass::kDone : (stopped ? EPass::kStopped : EPass::kOutOfMemory);
}

EPass Grow(TiledImage8& image, int radius, bool round, TProgressCallback progress)
{
    bool stopped = false;
    const bool done
        = round ? DilateTiled8Round(image, radius, progress, &stopped) : DilateTiled8(image, radius, progress);
    return PassEnd(done, stopped);
}

EPass Shrink(TiledImage8& image, int radius, bool round, TProgressCallback progress)
{
    bool stopped = false;
    const bool done
        = round ? ErodeTiled8Round(image, radius, 1, progress, &stopped) : ErodeTiled8(image, radius, progress);
    return PassEnd(done, stopped);
}

enum class EBand { kMade, kStopped, kOutOfMemory };

// The band of the border fill as coverage in document coordinates: how much
// more selected each pixel is in the grown copy than in the shrunk one. The
// round forms stop when the progress callback answers 0; any form may run
// out of memory.
EBand BorderBand(const TiledImage8& mask, int position, int width, bool round, TProgressCallback progress,
                 TiledImage8& band)
{
    if (!band.Resize(mask.width, mask.height))
        return EBand::kOutOfMemory;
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
        return EBand::kMade;
    }
    if (!band.Assign(mask) || !inner.Assign(mask))
        return EBand::kOutOfMemory;
    EPass pass = Grow(band, grow, round, progress);
    if (pass == EPass::kDone)
        pass = Shrink(inner, shrink, round, progress);
    if (pass != EPass::kDone)
        return pass == EPass::kStopped ? EBand::kStopped : EBand::kOutOfMemory;
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtract;
    (void)BlitTiled8To8(op, band, 0, 0, inner, 0, 0, inner.width, inner.height);
    band.CompactAll();
    // A tile either copy could not make would put a gap in the band.
    return band.MissedTiles() == 0 && inner.MissedTiles() == 0 ? EBand::kMade : EBand::kOutOfMemory;
}

// The step of a command that records the layer before it changes it; false,
// the step withdrawn, when memory ran out for it.
template <class TStore>
bool RecordBefore(const TEditContext& context, const TStore& store, const TRect& r, int index, const std::string& name)
{
    return RecordedOrWithdrawn(*context.history, [&] {
        if constexpr (std::is_same_v<TStore, TiledImage32>)
            return context.history->RecordPixels32(store, r, index, name);
        else if constexpr (std::is_same_v<TStore, TiledImage8>)
            return context.history->RecordPixels8(store, r, index, name);
        else
            return context.history->RecordPixels1(store, r, index, name);
    });
}

// The layer grown or shrunk whole, or (memory running out for its step, a
// pass's buffer or a tile) left as it was with no step: std::bad_alloc then.
template <class TStore>
bool ChangeStore(const TEditContext& context, const CMangaLayer& layer, TStore& store, bool grow, int radius,
                 TProgressCallback progress, const std::string& name)
{
    const CLayerTileWatch tiles(layer);
    if (!RecordBefore(context, store, TRect(0, 0, store.width, store.height), context.document->ActiveIndex(), name))
        return false;
    bool changed = false;
    if constexpr (std::is_same_v<TStore, TiledImage1>)
        changed = grow ? DilateTiled1(store, radius, progress) : ErodeTiled1(store, radius, progress);
    else
        changed = grow ? DilateTiled8(store, radius, progress) : ErodeTiled8(store, radius, progress);
    return changed && tiles.Whole();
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
    if (layer->kind == kLayer1bpp)
        WriteWholeOrTakeBack(context, [&] {
            return ChangeStore(context, *layer, layer->store1, grow, radius, progress, name);
        });
    else if (layer->kind == kLayer8bpp)
        WriteWholeOrTakeBack(context, [&] {
            return ChangeStore(context, *layer, layer->store8, grow, radius, progress, name);
        });
    NotifyLayerChanged(document, *layer, true);
}

} // namespace

void SelectExtend(const TEditContext& context, int radius, bool round, TProgressCallback progress)
{
    CMangaSelection* selection = MaskToChange(context);
    if (!selection)
        return;
    CEngineBusyScope busy;
    // A mask grown with a part left out goes back as it was.
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *selection, WholeMask(*selection), "Select (Extend)");
        // A stopped grow left the mask as it was: nothing to commit.
        if (Grow(selection->mask, radius, round, progress) == EPass::kOutOfMemory)
            return false;
        return step.CommitShape(selection->mask.TileBounds());
    });
}

void SelectShrink(const TEditContext& context, int radius, bool round, TProgressCallback progress)
{
    CMangaSelection* selection = MaskToChange(context);
    if (!selection)
        return;
    CEngineBusyScope busy;
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *selection, WholeMask(*selection), "Select (Shrink)");
        // Shrinking changes nothing outside the bounds it starts from.
        const TRect b = selection->mask.TileBounds();
        if (Shrink(selection->mask, radius, round, progress) == EPass::kOutOfMemory)
            return false;
        return step.CommitShape(b);
    });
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
    const EBand made = BorderBand(selection->mask, position, width, round, progress, band);
    if (made == EBand::kOutOfMemory)
        throw std::bad_alloc();
    if (made == EBand::kStopped)
        return kUpdateNone;
    const TRect t = band.TileBounds();
    const TRect m(t.x - layer->ofsx, t.y - layer->ofsy, t.width, t.height);
    const int index = document.ActiveIndex();
    const std::string name = "Fill (Border)";
    // The band drawn whole, or (a tile the layer could not make, memory
    // running out for the step) the layer left as it was with no step.
    WriteWholeOrTakeBack(context, [&] {
        const CLayerTileWatch tiles(*layer);
        switch (layer->kind) {
        case kLayer32bpp: {
            if (!RecordBefore(context, layer->store32, m, index, name))
                return false;
            TPaintOp32 op;
            op.mode = EPaintMode::kNormal;
            op.coverageColour = colour;
            (void)BlitTiled8To32(op, layer->store32, m.x, m.y, band, t.x, t.y, t.width, t.height);
            break;
        }
        case kLayer8bpp: {
            if (!RecordBefore(context, layer->store8, m, index, name))
                return false;
            TPaintOp8 op;
            op.mode = EPaintMode::kCoverageValue;
            op.coverageColour = InkOfLuminance(colour);
            (void)BlitTiled8To8(op, layer->store8, m.x, m.y, band, t.x, t.y, t.width, t.height);
            break;
        }
        default: {
            if (!RecordBefore(context, layer->store1, m, index, name))
                return false;
            TPaintOp8 op;
            op.mode = EPaintMode::kOr;
            (void)BlitTiled8To1(op, layer->store1, m.x, m.y, band, t.x, t.y, t.width, t.height);
            break;
        }
        }
        return tiles.Whole();
    });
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
