/*
 * Brackets a filter run on the active layer: one pair of functions records the pixels beforehand,
 * the other compacts and announces the result. The short forms work out the rectangle with
 * FilterArea and hand it to the long forms. Each call looks up the active layer and selection
 * afresh, so neither may change between recording and compacting.
 */
#include "engine/edit/filter_bracket.h"

#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/paint_target.h"
#include "engine/history/manga_history.h"

namespace vorn {
TRect FilterArea(const CMangaDocument& document, const CMangaLayer& layer)
{
    const CMangaSelection* selection = document.CurrentSelectionMask();
    if (SelectionInUse(selection)) {
        // Document to layer coordinates: mask bounds starting at x 256 on a layer with ofsx 300
        // give x -44. Nothing is clipped here, so a caller that needs pixels inside the store
        // clips the result itself.
        TRect area = selection->mask.TileBounds();
        area.x -= layer.ofsx;
        area.y -= layer.ofsy;
        return area;
    }
    return TRect(0, 0, layer.GetWidth(), layer.GetHeight());
}

bool RecordLayerUndo(const TEditContext& context, const std::string& name)
{
    const CMangaLayer* layer = context.document->ActiveLayer();
    // True here means there was nothing to record, not that a step exists.
    return !layer || !layer->IsRaster() || RecordLayerUndo(context, name, FilterArea(*context.document, *layer));
}

bool RecordLayerUndo(const TEditContext& context, const std::string& name, const TRect& area)
{
    CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->IsRaster())
        return true;
    return RecordLayerPixels(*context.history, *layer, area, document.ActiveIndex(), name);
}

void CompactCurrentLayer(const TEditContext& context)
{
    const CMangaLayer* layer = context.document->ActiveLayer();
    if (layer && layer->IsRaster())
        CompactCurrentLayer(context, FilterArea(*context.document, *layer));
}

void CompactCurrentLayer(const TEditContext& context, const TRect& changed)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->IsRaster())
        return;
    switch (layer->kind) {
    case kLayer32bpp:
        layer->store32.CompactAll();
        break;
    case kLayer8bpp:
        layer->store8.CompactAll();
        break;
    // IsRaster has already turned other kinds away, so this is the 1-bit store.
    default:
        layer->store1.CompactAll();
        break;
    }
    NotifyLayerRectChanged(document, *layer, changed);
}

} // namespace vorn
