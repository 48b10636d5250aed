#pragma once
// What undo records keep of a layer's properties: the whole property block
// (TLayerProps, the layer's own base) or three flags and the opacity.
#include "engine/document/layer_props.h"

#include <cstdint>

namespace vorn {

class CMangaLayer;

// Three flags and the opacity (0..255) of one layer, for records that set
// them on several layers at once.
struct TLayerFlagState {
    bool clipping = false;
    bool protectAlpha = false;
    bool locked = false;
    std::int32_t alpha = 255;
};

// The layer's property fields as a record, and the record put back into a
// layer (the name travels beside it).
TLayerProps PropsOfLayer(const CMangaLayer& layer);
void ApplyLayerProps(CMangaLayer& layer, const TLayerProps& props);
TLayerFlagState FlagsOfLayer(const CMangaLayer& layer);

} // namespace vorn
