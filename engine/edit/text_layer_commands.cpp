#include "engine/edit/text_layer_commands.h"

#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "engine/text/text_style.h"

#include <cstdint>
#include <new>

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

} // namespace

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

bool CommitTextLayerEdit(CMangaDocument& document, CMangaHistory& history, int layerIndex, const CMangaLayer& before,
                         const TTextStyle& style)
{
    CMangaLayer* layer = document.GetLayer(layerIndex);
    if (!layer || layer->kind != kLayerText)
        return false;
    // The step is taken from the copy, before the layer changes: one that
    // cannot hold it ends the edit with the layer as the previews left it.
    // Past that point a layer that cannot be put back whole, or a text that
    // cannot be drawn whole, is put back from the step, as before the
    // dialog.
    CTentativeStep step(history);
    RecordWholeOrThrow(history, [&] { return history.RecordLayer(before, layerIndex, kUndoText); });
    bool whole = false;
    try {
        if (layer->Assign(before, &document)) {
            const CLayerTileWatch watch(*layer);
            whole = TakeStyle(document, *layer, style) && watch.Whole();
        }
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    if (!whole) {
        (void)step.TakeBack(document, nullptr);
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
    // whole is put back from it.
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
        (void)step.TakeBack(document, nullptr);
        throw std::bad_alloc();
    }
    layer->MarkModified();
    document.MarkModified();
    return true;
}

} // namespace vorn
