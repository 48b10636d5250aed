/*
 * Commits a drag of floating pixels: the distance is rounded to whole pixels, the pixels go back
 * to where they were lifted, the undo step is recorded, and only then are they written at the new
 * place. A cut also moves a selection mask that is in use, and the layer change is notified last.
 * Refusals return before the transform is touched.
 */
#include "engine/edit/copy_move_selected.h"

#include "engine/document/manga_document.h"
#include "engine/edit/change_notify.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/free_transform.h"
#include "engine/history/manga_history.h"

#include <cmath>

namespace vorn {
namespace {

// The mask moved by (dx, dy) with the pixels it selected.
void MoveMask(CMangaDocument& document, CMangaSelection& selection, int dx, int dy)
{
    TiledImage8& mask = selection.mask;
    TiledImage8 copy;
    // The mask is cleared before it is redrawn, so the blit needs a separate source; if the copy
    // fails, the selection stays where it was.
    if (!copy.Assign(mask))
        return;
    mask.Clear();
    TPaintOp8 op;
    op.mode = 7;
    op.opacity = 255;
    (void)mask.BlitRect(op, dx, dy, copy, 0, 0, copy.width, copy.height);
    mask.CompactAll();
    selection.outline.Build(mask);
    const TRect b = mask.TileBounds();
    NotifySelectionReplaced(document, selection, b.x, b.y, b.width, b.height);
}

} // namespace

int CopyMoveSelected(const TEditContext& context, CFreeTransform& transform)
{
    if (!context.document)
        return kUpdateNone;
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->visible || layer->locked || layer->kind == kLayerVector)
        return kUpdateNone;
    CMangaSelection* selection = document.CurrentSelectionMask();
    const bool shift = document.IsShiftDown();
    // Halves round upward: 2.5 becomes 3, -2.5 becomes -2.
    const int dx = static_cast<int>(std::floor(transform.GetDragX(shift) + 0.5));
    const int dy = static_cast<int>(std::floor(transform.GetDragY(shift) + 0.5));
    // Must come before the recording, so that undo leads back to the layer with its pixels in
    // their original place.
    transform.PasteBack(document, *layer);
    if (dx == 0 && dy == 0) {
        transform.ApplyToLayer(document);
        NotifyLayerChanged(document, *layer, true);
        return kUpdateMoved;
    }
    const TRect r = transform.GetMoveRect(*layer, shift);
    const bool move = transform.cut;
    if (context.history) {
        const int index = document.ActiveIndex();
        if (move && selection)
            context.history->RecordSelectionCopy(*layer, index, *selection, r, "Move Selected");
        else
            context.history->RecordSelectionMove(*layer, index, r, move ? "Move Selected" : "Copy Selected");
    }
    transform.ApplyToLayer(document);
    if (move && SelectionInUse(selection))
        MoveMask(document, *selection, dx, dy);
    NotifyLayerChanged(document, *layer, true);
    return kUpdateMoved;
}

} // namespace vorn
