#pragma once
// Layer blend modes: ids 0..18 as stored in documents, their names (the keys
// of the document format), and the paint-operation modes that apply them along
// rows: the full-alpha mode (result alpha the union of both) and the
// colour-only twin (destination alpha kept).
#include "engine/compose/blend_mode_ids.h"
#include "engine/compose/layer_pixel_blend.h"
#include "engine/support/pixel_types.h"
#include "engine/blend/paint_op.h"

#include <cstdint>
#include <optional>

namespace vorn {

// "through", "normal", "mul", ...; null for ids outside 0..18.
const char* BlendModeName(int id);
// The id of a stored name, or -1.
int BlendModeFromName(const char* name);

// Full-alpha paint mode of a blend id (kNormal, kMultiply..kLuminosity);
// none for "through" and unknown ids.
std::optional<EPaintMode> FullAlphaPaintMode(int id);
// Colour-only paint mode of a blend id (kColourNormal, kColourAdd..
// kColourLuminosity); none likewise.
std::optional<EPaintMode> ColourOnlyPaintMode(int id);

} // namespace vorn
