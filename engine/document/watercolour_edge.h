#pragma once
// Kernels of the watercolour-edge effect of a 32bpp layer: the edges of the
// layer's alpha shape are found (an 8-bit edge-strength mask), widened by a
// few pixels with a falloff, and the colours under the mask are made more
// saturated and darker. Tiled stores in, tiled stores out; a null rectangle
// means the whole image. Application thread; tiles that cannot be created
// are skipped.
#include "engine/image/tiled_image.h"
#include "engine/support/rect.h"

#include <array>
#include <cstdint>

namespace vorn {

// E[i] = trunc(255 * (i / 255)^2.5).
const std::array<std::uint8_t, 256>& EdgeStrengthTable();
// The falloff of a widening by n pixels (P[0..n]); n in 1..10.
const std::uint8_t* EdgeProfile(int n);

// dst(x, y) = the edge strength of src's alpha at (x, y) where it exceeds
// `threshold`; other pixels of dst are not written. Absent source tiles with
// a non-zero fill are made real in src first (same pixels).
void ExtractAlpha32To8(TiledImage32& src, TiledImage8& dst, const TRect* r, int threshold);
// Each mask value spread up to n pixels along both axes, scaled by the
// profile of n (with `profile`), keeping the larger value; n > 10 does
// nothing.
void SpreadEdgeMask8(TiledImage8& mask, int n, bool profile, const TRect* r);
// Colours of result under the mask saturated and, by mode (0 or 1), darkened;
// alpha (0..255) scales the mask. Only allocated mask and result tiles count.
void ApplyWatercolorEdge(const TiledImage8& mask, TiledImage32& result, int mode, int alpha, const TRect* r);
void ApplyWatercolorEdgeTile(const CImage8& maskTile, CImage32& resultTile, int originX, int originY,
                             const TRect& clip, int mode, int alpha);

} // namespace vorn
