#pragma once
// Layer blend modes: ids 0..18 as stored in documents, their names (the keys
// of the document format), and the paint-operation modes that apply them along
// rows: the full-alpha mode (result alpha the union of both) and the
// colour-only twin (destination alpha kept).
#include "engine/compose/blend_mode_ids.h"
#include "engine/compose/layer_pixel_blend.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

// "through", "normal", "mul", ...; null for ids outside 0..18.
const char* BlendModeName(int id);
// The id of a stored name, or -1.
int BlendModeFromName(const char* name);

// Full-alpha paint mode of a blend id (39 for normal, 40..57), -1 for
// "through" and unknown ids.
int FullAlphaPaintMode(int id);
// Colour-only paint mode of a blend id (6 for normal, 7..24), -1 likewise.
int ColourOnlyPaintMode(int id);

} // namespace vorn
