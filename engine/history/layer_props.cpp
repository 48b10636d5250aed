/*
 * Moves properties between a layer and undo records, the block through the TLayerProps base, the
 * flags one by one.
 */
#include "engine/history/layer_props.h"

#include "engine/document/manga_layer.h"

namespace vorn {

TLayerProps PropsOfLayer(const CMangaLayer& layer)
{
    return layer;
}

void ApplyLayerProps(CMangaLayer& layer, const TLayerProps& props)
{
    // The cast confines the assignment to the base.
    static_cast<TLayerProps&>(layer) = props;
}

TLayerFlagState FlagsOfLayer(const CMangaLayer& layer)
{
    TLayerFlagState state;
    state.clipping = layer.clipping != 0;
    state.protectAlpha = layer.protectAlpha != 0;
    state.locked = layer.locked != 0;
    state.alpha = layer.alpha;
    return state;
}

} // namespace vorn
