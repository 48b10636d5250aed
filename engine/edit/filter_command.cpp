#include "engine/edit/filter_command.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_effect_lines.h"
#include "engine/edit/filter_pattern.h"
#include "engine/edit/pixel_step.h"
#include "engine/edit/whole_write.h"
#include "engine/filter/filter_value_apply.h"
#include "engine/history/undo_redo_step.h"

#include <new>
#include <optional>

namespace vorn {

bool ApplyLayerFilter(const TEditContext& edit, const TFilterValue& filter, TProgressCallback progress)
{
    FinishStoppedStep(edit);
    if (const auto* pattern = std::get_if<TPatternFilter>(&filter))
        return ApplyPatternFilter(edit, *pattern);
    if (const auto* lines = std::get_if<TEffectLinesFilter>(&filter))
        return ApplyEffectLinesFilter(edit, *lines);
    CMangaDocument& document = *edit.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer)
        return false;
    const bool grey = layer->kind == kLayer8bpp;
    if (layer->kind != kLayer32bpp && !(grey && FilterValueTakesGrey(filter)))
        return false;

    TFilterContext context;
    CMangaSelection* selection = document.CurrentSelectionMask();
    TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    if (grey)
        context.Setup8(layer->store8, layer->ofsx, layer->ofsy, mask, progress);
    else
        context.Setup32(layer->store32, layer->ofsx, layer->ofsy, mask, progress);
    // The undo record covers the filter area; keep the run inside it.
    context.work = FilterArea(document, *layer);
    TRect onLayer = context.work;
    onLayer.ClipToSize(layer->GetWidth(), layer->GetHeight());
    if (onLayer.width <= 0 || onLayer.height <= 0)
        return false;

    const TRect area = FilterValueWriteArea(filter, context.work, layer->GetWidth(), layer->GetHeight());
    if (area.width <= 0 || area.height <= 0)
        return false;
    if (grey ? FilterValueKeepsPixelsIn(filter, layer->store8, area)
             : FilterValueKeepsPixelsIn(filter, layer->store32, area))
        return false;

    // An area where the layer holds no tile is kept for nothing, so the run
    // is compared with it and makes no step when it leaves every pixel as it
    // was (a blur where the layer is empty). Elsewhere the record comes
    // first, as the copy would double the memory a large layer takes.
    //
    // Either way the step is recorded before the run knows whether it will
    // finish: a failed or cancelled run takes it back, which must cost the
    // painter neither the oldest step of a full history nor the steps left
    // to redo.
    CTentativeStep tentative(*edit.history);
    std::optional<CLayerPixelStep> step;
    if (grey ? HoldsTilesIn(layer->store8, area) : HoldsTilesIn(layer->store32, area))
        RecordWholeOrThrow(*edit.history, [&] { return RecordLayerUndo(edit, "", area); });
    else
        step.emplace(*edit.history, *layer, document.ActiveIndex(), area, "");
    // A tile the run could not make leaves a hole in its result.
    const CLayerTileWatch tiles(*layer);
    bool applied = false;
    try {
        applied = (grey ? ApplyFilterValue(filter, context, layer->store8)
                        : ApplyFilterValue(filter, context, layer->store32)) &&
                  tiles.Whole();
    } catch (const std::bad_alloc&) {
        // The step recorded for the run goes with it.
        (void)tentative.TakeBack(document, nullptr);
        throw;
    }
    const bool changed = !step || step->Commit();
    if (!changed) {
        grey ? layer->store8.CompactAll() : layer->store32.CompactAll();
        return false;
    }
    if (!applied) {
        // Withdrawn, not undone: a redo would bring back the part the filter
        // did before it stopped.
        (void)tentative.TakeBack(document, nullptr);
        return false;
    }
    // Settings that look neutral can still run the pixels through a
    // transform that gives each back (a hue turned all the way round,
    // greyscale of grey, a sharpening over flat colour): such a run makes
    // no step, which would cost the painter an undo press that does nothing
    // and the oldest step.
    if (!step && tentative.WithdrawIfUnchanged(document)) {
        grey ? layer->store8.CompactAll() : layer->store32.CompactAll();
        return false;
    }
    CompactCurrentLayer(edit, area);
    return true;
}

} // namespace vorn
