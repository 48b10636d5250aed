#pragma once
// The questions every command that paints into the active layer asks before
// it records anything: is there an active layer, may it change (visible, not
// locked by itself or by a folder holding it), and of which raster depth,
// and the dither its ink goes through; and the recording of the layer's
// pixels before they change.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"

#include <string>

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

// The pixels of the layer's store at its depth (32, 8 or 1 bit) over r;
// nothing for a layer of another kind. False when the step could not take
// the pixels for lack of memory (it is recorded all the same).
inline bool RecordLayerPixels(CMangaHistory& history, const CMangaLayer& layer, const TRect& r, int index,
                              const std::string& name)
{
    switch (layer.kind) {
    case kLayer32bpp:
        return history.RecordPixels32(layer.store32, r, index, name);
    case kLayer8bpp:
        return history.RecordPixels8(layer.store8, r, index, name);
    case kLayer1bpp:
        return history.RecordPixels1(layer.store1, r, index, name);
    default:
        return true;
    }
}

} // namespace vorn
