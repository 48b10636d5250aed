#pragma once
// The questions every command that paints into the active layer asks before
// it records anything: is there an active layer, may it change (visible, not
// locked by itself or by a folder holding it), and of which raster depth.
#include "engine/document/manga_document.h"

namespace vorn {

// The active layer when it is visible and not locked (through its folders
// too); null otherwise.
inline CMangaLayer* PaintableActiveLayer(const CMangaDocument& document)
{
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !layer->visible || document.IsLockedInTree(document.ActiveIndex()))
        return nullptr;
    return layer;
}

} // namespace vorn
