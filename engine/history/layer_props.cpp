#include "engine/history/layer_props.h"

#include "engine/document/manga_layer.h"

namespace vorn {
namespace {

// One field list for both directions, so a field added to one cannot be
// missed in the other.
template <class A, class B>
void CopyFields(A& to, const B& from)
{
    to.mode = from.mode;
    to.visible = from.visible;
    to.alpha = from.alpha;
    to.color = from.color;
    to.draft = from.draft;
    to.locked = from.locked;
    to.clipping = from.clipping;
    to.protectAlpha = from.protectAlpha;
    to.ofsx = from.ofsx;
    to.ofsy = from.ofsy;
    to.moveOffsetX = from.moveOffsetX;
    to.moveOffsetY = from.moveOffsetY;
    to.masking = from.masking;
    to.maskingType = from.maskingType;
    to.effect = from.effect;
    to.wcEdgePx = from.wcEdgePx;
    to.wcEdgeAlpha = from.wcEdgeAlpha;
    to.halftoneType = from.halftoneType;
    to.halftoneLine = from.halftoneLine;
    to.halftoneDensityType = from.halftoneDensityType;
    to.halftoneDensityValue = from.halftoneDensityValue;
    to.halftoneOriginX = from.halftoneOriginX;
    to.halftoneOriginY = from.halftoneOriginY;
    to.aa = from.aa;
}

} // namespace

TLayerProps PropsOfLayer(const CMangaLayer& layer)
{
    TLayerProps props;
    CopyFields(props, layer);
    return props;
}

void ApplyLayerProps(CMangaLayer& layer, const TLayerProps& props)
{
    CopyFields(layer, props);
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
