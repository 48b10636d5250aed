#include "ui/kit/document_changes.h"

#include "engine/support/update_flags.h"

DocumentChanges::Changes DocumentChanges::fromEngineFlags(int flags)
{
    using namespace vorn::UpdateFlags;
    static const struct {
        int flag;
        Changes changes;
    } kFlagChanges[] = {
        // A repaint of the rows or of the navigator follows an edit of the
        // document's pixels, so their thumbnails are stale as well.
        {LAYER, Changes(LayerRows) | LayerPixels},
        {LAYER_R, Changes(LayerTree) | LayerPixels},
        {MU_LAYERACTIVE, Changes(ActiveLayer)},
        {NAVI, Changes(Navigator) | LayerPixels},
        {NAVI_R, Changes(NavigatorImage) | LayerPixels},
        {COLOR, Changes(ColourPickers)},
        {COLOR_R, Changes(ForeColour)},
        {BRUSH, Changes(Brush)},
        {BRUSHTIP, Changes(BrushTip)},
        {BRUSHLIST, Changes(BrushList)},
    };
    Changes changes;
    for (const auto& row : kFlagChanges)
        if (flags & row.flag)
            changes |= row.changes;
    return changes;
}

void DocumentChanges::publish(Changes changes)
{
    if (changes)
        emit changed(changes);
}
