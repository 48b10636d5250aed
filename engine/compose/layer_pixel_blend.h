#pragma once
// One pixel blended by a layer blend id, for code that walks layers pixel by
// pixel (and includes the layer records, whose blend-id names would clash
// with blend_modes.h).
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

// Runs the full-alpha kernel of ids 1..18; any other id leaves d unchanged.
void BlendLayerPixel(int id, TBpp32& d, const TBpp32& s, std::uint8_t op);

} // namespace vorn
