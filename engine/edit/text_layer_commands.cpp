#include "engine/edit/text_layer_commands.h"

#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/text/text_style.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace vorn {

namespace {

// False when the text could not be drawn whole.
bool TakeStyle(CMangaDocument& document, CMangaLayer& layer, const TTextStyle& style)
{
    layer.textStyle = style;
    layer.color = style.color;
    const bool drawn = layer.RenderText(layer.textStyle);
    layer.name = layer.textStyle.GetFirstLine();
    layer.MarkModified();
    document.MarkModified();
    return drawn;
}

// The object's text drawn from its style; false when it could not be drawn
// whole, a tile its picture could not make included.
bool TextDrawnWhole(CMangaVectorObject& object)
{
    const auto missed = [&object] {
        return std::uint64_t{object.image32.MissedTiles()} + object.image8.MissedTiles() + object.image1.MissedTiles();
    };
    const std::uint64_t before = missed();
    return object.RenderText(object.textStyle) && missed() == before;
}

static_assert(std::is_nothrow_swappable_v<TTextStyle>, "a style is exchanged where nothing may fail");

// The reduced levels exchanged with the stores they reduce; each pyramid
// keeps its own store as level 0.
template <class TPyramid>
void ExchangeLevels(TPyramid& a, TPyramid& b) noexcept
{
    for (int n = 0; n < kReducedLevelCount; ++n)
        std::swap(a.levels[n], b.levels[n]);
    std::swap(a.incomplete, b.incomplete);
}

enum class EAnswer { kOk, kCancel, kOutOfMemory };

// The dialog's answer, the copy exchanged back in on Cancel; memory running
// out while the dialog runs or gives its style puts the copy back too, as
// the previews may have drawn.
template <class TPutBack>
EAnswer Answered(const TTextDialogRun& dialog, TTextStyle& style, TPutBack&& putBack)
{
    EAnswer answer = EAnswer::kOutOfMemory;
    try {
        answer = dialog(style) ? EAnswer::kOk : EAnswer::kCancel;
    } catch (const std::bad_alloc&) {
    }
    if (answer != EAnswer::kOk)
        putBack();
    return answer;
}

ETextEditEnd EndOf(EAnswer answer)
{
    return answer == EAnswer::kCancel ? ETextEditEnd::kCancelled : ETextEditEnd::kOutOfMemory;
}

} // namespace

void ExchangeTextLayer(CMangaLayer& layer, CMangaLayer& kept) noexcept
{
    std::swap(static_cast<TLayerProps&>(layer), static_cast<TLayerProps&>(kept));
    layer.name.swap(kept.name);
    std::swap(layer.width, kept.width);
    std::swap(layer.height, kept.height);
    std::swap(layer.tofsx, kept.tofsx);
    std::swap(layer.tofsy, kept.tofsy);
    std::swap(layer.textStyle, kept.textStyle);
    layer.store32.SwapContent(kept.store32);
    ExchangeLevels(layer.levels32, kept.levels32);
    layer.thumbnail.SwapPixels(kept.thumbnail);
    layer.thumbnailCoverage.SwapPixels(kept.thumbnailCoverage);
    std::swap(layer.thumbnailDirty, kept.thumbnailDirty);
    for (int i = 0; i < 4; ++i)
        layer.histograms[i].swap(kept.histograms[i]);
    std::swap(layer.histogramDirty, kept.histogramDirty);
}

void ExchangeTextObject(CMangaVectorObject& object, CMangaVectorObject& kept) noexcept
{
    std::swap(object.textStyle, kept.textStyle);
    std::swap(object.bpp, kept.bpp);
    std::swap(object.box, kept.box);
    object.image32.SwapContent(kept.image32);
    object.image8.SwapContent(kept.image8);
    object.image1.SwapContent(kept.image1);
    ExchangeLevels(object.levels32, kept.levels32);
    ExchangeLevels(object.levels8, kept.levels8);
    ExchangeLevels(object.levels1, kept.levels1);
    object.levels32.base = &object.image32;
    object.levels8.base = &object.image8;
    object.levels1.base = &object.image1;
    kept.levels32.base = &kept.image32;
    kept.levels8.base = &kept.image8;
    kept.levels1.base = &kept.image1;
    object.preview.SwapPixels(kept.preview);
    object.preview8.SwapPixels(kept.preview8);
}

bool CommitNewTextLayer(CMangaDocument& document, CMangaHistory& history, int layerIndex, const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText)
        return false;
    // The text is drawn before the step is recorded, so that a layer whose
    // text has holes, or whose step cannot be had, goes again as on Cancel.
    CTentativeStep step(history);
    try {
        const CLayerTileWatch watch(*layer);
        if (!TakeStyle(document, *layer, style) || !watch.Whole())
            throw std::bad_alloc();
        history.RecordLayerAdded(layerIndex, kUndoAddText);
        return true;
    } catch (const std::bad_alloc&) {
        step.Withdraw();
        document.RemoveAddedLayer(layerIndex, layerIndex > 0 ? layerIndex - 1 : 0);
        throw;
    }
}

bool CommitTextLayerEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, CMangaLayer& before,
                         const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText)
        return false;
    // The step is taken from the copy, before the layer changes. A step that
    // cannot hold it, a layer that cannot be put back whole or a text that
    // cannot be drawn whole ends the edit with the copy exchanged back in:
    // a take-back from the step would need memory, and one that ran out
    // would leave the layer half restored.
    CTentativeStep step(history);
    bool recorded = false;
    bool whole = false;
    try {
        RecordWholeOrThrow(history, [&] { return history.RecordLayer(before, layerIndex, kUndoText); });
        recorded = true;
        if (layer->Assign(before, &document)) {
            const CLayerTileWatch watch(*layer);
            whole = TakeStyle(document, *layer, style) && watch.Whole();
        }
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    if (!whole) {
        ExchangeTextLayer(*layer, before);
        if (recorded)
            step.Withdraw();
        throw std::bad_alloc();
    }
    return true;
}

bool CommitTextObjectEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, int objectIndex,
                          const TTextStyle& saved, const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    CMangaVectorObject* object = layer && layer->IsVector() ? layer->objects.Get(objectIndex) : nullptr;
    if (!object || object->kind != kVectorText)
        return false;
    // The step holds the object drawn from `saved`, drawn aside: a text that
    // cannot be drawn whole there leaves the object as the previews left it,
    // with nothing recorded. Past the step, a new text that cannot be drawn
    // whole is put back by exchanging that copy in, which needs no memory,
    // and the step goes.
    CMangaVectorObject before;
    if (!before.Assign(*object, &document))
        throw std::bad_alloc();
    before.textStyle = saved;
    if (!TextDrawnWhole(before))
        throw std::bad_alloc();
    CTentativeStep step(history);
    RecordWholeOrThrow(history, [&] { return history.RecordVectorObject(before, layerIndex, objectIndex, kUndoText); });
    bool whole = false;
    try {
        object->textStyle = style;
        whole = TextDrawnWhole(*object);
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    if (!whole) {
        ExchangeTextObject(*object, before);
        step.Withdraw();
        throw std::bad_alloc();
    }
    layer->MarkModified();
    document.MarkModified();
    return true;
}

ETextEditEnd EditTextLayerThroughDialog(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                        const TTextDialogRun& dialog)
{
    // Finished before the layer is kept: the dialog's previews draw over
    // the page the history knows. The caller, which has the view, finishes
    // it first; the flags are kept for its refresh when it did not.
    FinishStoppedStep(document, history);
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText)
        return ETextEditEnd::kNotText;
    // The layer as it was, kept whole before the previews draw into it, so
    // that putting it back needs no memory.
    CMangaLayer before;
    if (!before.Assign(*layer, &document))
        throw std::bad_alloc();
    TTextStyle style = layer->textStyle;
    const EAnswer answer = Answered(dialog, style, [&]() noexcept { ExchangeTextLayer(*layer, before); });
    if (answer != EAnswer::kOk)
        return EndOf(answer);
    try {
        if (CommitTextLayerEdit(document, history, layerIndex, before, style))
            return ETextEditEnd::kCommitted;
        ExchangeTextLayer(*layer, before);
        return ETextEditEnd::kNotText;
    } catch (const std::bad_alloc&) {
        // The commit put the layer back as it was, with no step.
        return ETextEditEnd::kOutOfMemory;
    }
}

ETextEditEnd EditTextObjectThroughDialog(CMangaDocument& document, CMangaHistory& history, int layerIndex,
                                         int objectIndex, const TTextDialogRun& dialog)
{
    FinishStoppedStep(document, history);
    CMangaLayer* layer = document.GetLayer(layerIndex);
    CMangaVectorObject* object = layer && layer->IsVector() ? layer->objects.Get(objectIndex) : nullptr;
    if (!object || object->kind != kVectorText)
        return ETextEditEnd::kNotText;
    const TTextStyle saved = object->textStyle;
    // Kept whole, as for a layer.
    CMangaVectorObject before;
    if (!before.Assign(*object, &document))
        throw std::bad_alloc();
    TTextStyle style = saved;
    const EAnswer answer = Answered(dialog, style, [&]() noexcept { ExchangeTextObject(*object, before); });
    if (answer != EAnswer::kOk)
        return EndOf(answer);
    try {
        if (CommitTextObjectEdit(document, history, layerIndex, objectIndex, saved, style))
            return ETextEditEnd::kCommitted;
        ExchangeTextObject(*object, before);
        return ETextEditEnd::kNotText;
    } catch (const std::bad_alloc&) {
        ExchangeTextObject(*object, before);
        return ETextEditEnd::kOutOfMemory;
    }
}

} // namespace vorn
