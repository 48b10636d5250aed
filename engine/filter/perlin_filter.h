#pragma once
// The Perlin noise filter: the pixel kernel of perlin_kernel.h over every
// tile of the work area (the whole target cut by the work rectangle and the
// selection's bounds), in parallel by whole tiles. Every pixel is sampled at
// its own position times the sample step, so a reduced preview shows the
// pattern of the full run. With a selection any non-zero mask value applies
// the kernel fully. A write mode outside 0..5 changes nothing. A run whose
// moved selection cannot be laid over the target (no memory) changes
// nothing and gives false. The caller validates scales, divisor and angle.
//
// Progress is reported from the calling thread after each of its tiles; an
// answer of 0 stops every worker before its next tile, and the run gives
// false, the tiles done written. Otherwise true.
#include "engine/filter/filter_context.h"
#include "engine/filter/perlin_kernel.h"

namespace vorn {

bool PerlinNoise8(const TFilterContext& context, TiledImage8& target, const TPerlinParams& params);
bool PerlinNoise32(const TFilterContext& context, TiledImage32& target, const TPerlinParams& params);

// The selection in the target's pixel grid: null without one, the mask
// itself at offset (0, 0), else the scratch image made the target's size and
// holding the mask moved by the offset over workRect (0 elsewhere). Null
// when the scratch cannot be sized or a tile of it cannot be made.
const TiledImage8* AlignFilterMask(const TFilterContext& context, int targetWidth, int targetHeight,
                                   TiledImage8& scratch, const TRect& workRect);

} // namespace vorn
