#pragma once
// The property fields of a layer as undo records keep them: the layer
// record's own fields, in its order, with its types and defaults, so a
// writer copies them one to one and a restore copies them back.
#include "engine/image/pixel_types.h"

#include <cstdint>

namespace vorn {

class CMangaLayer;

struct TLayerProps {
    std::int32_t mode = 1;
    std::uint8_t visible = 1;
    std::uint8_t alpha = 255;
    TBpp32 color = 0xff000000u;
    std::uint8_t draft = 0;
    std::uint8_t locked = 0;
    std::uint8_t clipping = 0;
    std::uint8_t protectAlpha = 0;
    std::int32_t ofsx = 0;
    std::int32_t ofsy = 0;
    double moveOffsetX = 0.0;
    double moveOffsetY = 0.0;
    std::uint8_t masking = 0;
    std::int32_t maskingType = 0;
    std::int32_t effect = 0;
    std::int32_t wcEdgePx = 3;
    std::int32_t wcEdgeAlpha = 255;
    std::int32_t halftoneType = 0;
    std::int32_t halftoneLine = 60;
    std::int32_t halftoneDensityType = 0;
    std::int32_t halftoneDensityValue = 10;
    std::int32_t halftoneOriginX = 0;
    std::int32_t halftoneOriginY = 0;
    std::int32_t aa = 0;
};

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
