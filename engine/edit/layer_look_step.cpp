#include "engine/edit/layer_look_step.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/history/layer_props.h"
#include "engine/history/manga_history.h"

namespace vorn {

TLayerLook LookOfLayer(const CMangaLayer& layer)
{
    TLayerLook look;
    look.mode = layer.mode;
    look.alpha = layer.alpha;
    look.color = layer.color;
    return look;
}

bool LookDiffers(const CMangaLayer& layer, const TLayerLook& look)
{
    return layer.mode != look.mode || layer.alpha != look.alpha
           || (layer.color & 0xffffffu) != (look.color & 0xffffffu);
}

void CommitLayerLookWith(const TEditContext& context, const TLayerLook& initial, bool pixelsRecorded,
                         const std::string& groupName, const std::function<void()>& pixelEdit)
{
    CMangaDocument& document = *context.document;
    const CMangaLayer* layer = document.ActiveLayer();
    const bool lookChanged = layer && LookDiffers(*layer, initial);
    const bool group = lookChanged && pixelsRecorded;
    CMangaHistory& history = *context.history;
    if (group)
        history.BeginGroup(groupName);
    if (lookChanged) {
        TLayerProps before = PropsOfLayer(*layer);
        before.mode = initial.mode;
        before.alpha = initial.alpha;
        before.color = initial.color;
        history.RecordLayerProperties(document.ActiveIndex(), before, layer->name, std::string());
    }
    pixelEdit();
    if (group)
        history.EndGroup(groupName);
}

} // namespace vorn
