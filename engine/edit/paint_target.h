#pragma once
// The questions every command that paints into the active layer asks before
// it records anything: is there an active layer, may it change (visible, not
// locked by itself or by a folder holding it), and of which raster depth,
// and the dither its ink goes through.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"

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

// The document's dither settings, or the application's for a document
// without settings of its own.
inline const TDabDither& DitherOf(const CMangaDocument& document)
{
    const CEngineSettings* settings =
        document.engineSettings ? document.engineSettings : GetEngineContext()->settings.get();
    return settings->dither;
}

} // namespace vorn
