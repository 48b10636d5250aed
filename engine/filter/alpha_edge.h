#pragma once
// How strongly the alpha of a 32-bit image changes at a pixel, from its four
// direct neighbours, mapped through the caller's 256-entry table. The
// watercolour edge turns a layer's alpha edges into an edge mask with it.
// h = |left - right| + |up - down|; a transparent pixel or h = 0 gives 0; a
// transparent neighbour or h above 255 reads table[255], else table[h].
#include "engine/image/tiled_image.h"

namespace vorn {

class CImage32;

// Any pixel of a tiled image; positions outside it read as alpha 0.
int AlphaEdgeStrength(const TiledImage32& image, int x, int y, const int table[256]);
// A pixel of one tile whose four neighbours lie inside the same tile
// (1 <= x, y <= 126): the fast form for tile interiors.
int AlphaEdgeStrengthInTile(const CImage32& tile, int x, int y, const int table[256]);

} // namespace vorn
