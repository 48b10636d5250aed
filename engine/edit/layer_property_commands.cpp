/*
 * Changes one byte-sized layer property across the panel selection as a single undo step, and
 * keeps the pending offsets by which layers are moved. The two toggles, the opacity command and
 * the clipping command work out one value and hand it to SetLayerProperty, which filters out
 * layers that already have it, records, then writes. Its result tells the opacity and clipping
 * commands whether the composite has to be redrawn. The flip and align questions only read the
 * document, and the move offsets are changed without an undo step.
 */
#include "engine/edit/layer_property_commands.h"

#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/pixel_step.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"

#include <string>
#include <vector>

namespace vorn {

namespace {

std::vector<int> PanelSelection(const CMangaDocument& document)
{
    std::vector<int> indices;
    for (int i = 0; i < document.LayerCount(); ++i)
        if (document.layers.IsSelected(i))
            indices.push_back(i);
    return indices;
}

// The layer field set to the value: on the active layer alone, or on every
// layer of the panel selection (onlyOpen: but those inside a closed folder).
// Nothing is recorded, and false returned, when no layer it would set has
// another value: a step that changes nothing costs an undo press.
bool SetLayerProperty(const TEditContext& context, const char* singleName, const char* multiName, bool onlyOpen,
                      std::uint8_t TLayerProps::*field, std::uint8_t value)
{
    if (EditingRefused(context))
        return false;
    CMangaDocument& document = *context.document;
    CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return false;
    // With exactly one layer selected, the active layer is the one tested, recorded and written;
    // any other count goes by the selection, and an empty one ends with nothing to change.
    if (document.layers.SelectedCount() == 1) {
        if (active->*field == value)
            return false;
        // Recorded while the layer still holds its old value, since that is what undo brings back;
        // if recording throws, the field has not been touched.
        RecordWholeOrThrow(*context.history, [&] {
            return context.history->RecordLayerProperties(document.ActiveIndex(), PropsOfLayer(*active), active->name,
                                                          singleName);
        });
        active->*field = value;
        return true;
    }
    // The step covers the whole selection, the write only the layers that differ: for opacities
    // 255, 128, 128 and value 128, three layers are recorded and one is written.
    std::vector<int> indices = PanelSelection(document);
    std::vector<int> changed;
    for (int i : indices)
        if ((!onlyOpen || document.AreAncestorsOpen(i)) && document.GetLayer(i)->*field != value)
            changed.push_back(i);
    if (changed.empty())
        return false;
    RecordWholeOrThrow(*context.history,
                       [&] { return context.history->RecordLayerFlags(document, indices, multiName); });
    for (int i : changed)
        document.GetLayer(i)->*field = value;
    return true;
}

void RedrawAll(CMangaDocument& document)
{
    document.InvalidateAllCompositeTiles();
    document.MarkAllDirty();
}

} // namespace

void ToggleProtectAlpha(const TEditContext& context)
{
    const CMangaLayer* active = context.document->ActiveLayer();
    if (!active)
        return;
    // The active layer alone decides the direction, so a mixed selection ends up uniform: with the
    // active layer unprotected and another protected, the value is 1 and only the unprotected ones
    // change.
    const std::uint8_t value = active->protectAlpha ? 0 : 1;
    (void)SetLayerProperty(context, "ProtectAlpha", "ProtectAlpha2", false, &TLayerProps::protectAlpha, value);
}

void ToggleLocked(const TEditContext& context)
{
    const CMangaLayer* active = context.document->ActiveLayer();
    if (!active)
        return;
    const std::uint8_t value = active->locked ? 0 : 1;
    (void)SetLayerProperty(context, "Locked", "Locked2", false, &TLayerProps::locked, value);
}

void SetLayerOpacityOp(const TEditContext& context, std::uint8_t value)
{
    if (SetLayerProperty(context, "Opacity", "Opacity2", false, &TLayerProps::alpha, value))
        RedrawAll(*context.document);
}

void ToggleClipping(const TEditContext& context)
{
    // Asked here as well as in SetLayerProperty, so that a refused edit returns before the wait
    // cursor is shown.
    if (EditingRefused(context))
        return;
    CMangaDocument& document = *context.document;
    const CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return;
    CWaitCursorScope wait;
    const std::uint8_t value = active->clipping ? 0 : 1;
    if (!SetLayerProperty(context, "Clipping", "Clipping2", true, &TLayerProps::clipping, value))
        return;
    RedrawAll(document);
    document.MarkModified();
}

bool CanFlipActiveLayer(const TEditContext& context)
{
    const CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    if (!layer || document.IsLockedInTree(document.ActiveIndex()))
        return false;
    if (layer->IsRaster() || layer->IsVector())
        return true;
    return layer->IsFolder() && !SelectionInUse(document.CurrentSelectionMask());
}

bool CanAlignActiveLayer(const TEditContext& context)
{
    const CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->visible || layer->locked || document.layers.SelectedCount() > 1)
        return false;
    return layer->IsRaster() || layer->kind == kLayerText || layer->IsFolder();
}

void AlignOffset(const CMangaDocument& document, const TRect& bounds, int* x, int* y, int position)
{
    if (position < 0 || position > 8)
        return;
    // Position 5 gives column 2 and row 1: the right edge at middle height.
    const int column = position % 3;
    const int row = position / 3;
    // Only the size of the bounds counts, and each half is truncated separately: width 301 on a
    // canvas of 1000 gives 0, 350 or 699. Bounds wider than the canvas give negative shifts.
    const int shiftX[3] = {0, document.width / 2 - bounds.width / 2, document.width - bounds.width};
    const int shiftY[3] = {0, document.height / 2 - bounds.height / 2, document.height - bounds.height};
    *x += shiftX[column];
    *y += shiftY[row];
}

void ResetMoveOffsets(const TEditContext& context)
{
    CMangaDocument& document = *context.document;
    for (int i = 0; i < document.LayerCount(); ++i)
        document.GetLayer(i)->SetMoveOffset(0.0, 0.0);
}

void AddMoveOffsetToMovingLayers(const TEditContext& context, const double offset[2])
{
    CMangaDocument& document = *context.document;
    const CMangaLayer* active = document.ActiveLayer();
    if (!active)
        return;
    for (int i = 0; i < document.LayerCount(); ++i) {
        CMangaLayer* layer = document.GetLayer(i);
        bool moves;
        // Group -1 means unlinked; without that test an unlinked active folder would carry every
        // other unlinked layer along.
        if (active->IsFolder())
            moves = layer == active || document.IsInsideFolder(i, active->id)
                 || (active->group != -1 && layer->group == active->group);
        else
            moves = document.layers.IsSelected(i) || (active->group != -1 && document.IsInGroup(i, active->group));
        // The conditions are joined into one flag, so a layer that is both selected and linked
        // gets the offset once.
        if (moves)
            layer->AddMoveOffset(offset[0], offset[1]);
    }
}

} // namespace vorn
