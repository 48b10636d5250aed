#pragma once
// The property fields of a layer: what the layer panel edits and what undo
// records of layer properties keep. The layer carries them as its base, so a
// record is copied into and out of a layer one to one.
#include "engine/compose/blend_mode_ids.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

struct TLayerProps {
    std::int32_t mode = kBlendNormal;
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
    // 0 mask, 1 stencil.
    std::int32_t maskingType = 0;
    // Watercolour edge: 0 none, 1 and 2 the two edge kinds.
    std::int32_t effect = 0;
    std::int32_t wcEdgePx = 3;
    std::int32_t wcEdgeAlpha = 255;
    std::int32_t halftoneType = 0;
    std::int32_t halftoneLine = 60;
    std::int32_t halftoneDensityType = 0;
    std::int32_t halftoneDensityValue = 10;
    std::int32_t halftoneOriginX = 0;
    std::int32_t halftoneOriginY = 0;
    // Anti-aliasing of a vector layer's objects: 0 each object, 1 on, 2 off.
    std::int32_t aa = 0;
};

} // namespace vorn
