#pragma once
// The tip transform of the image-tip brushes: one level of a tip image
// rotated and scaled into a scratch image, with the bilinear samplers it and
// the roller's quad mapping use, and the whole-image stamp blits between
// scratch images and tiled stores.
//
// Sample positions are 16.16 fixed point; the pixel is the position shifted
// right by 16 (so -0.5 is pixel -1), the weight fraction its bits 8..15, and
// the four bilinear weights always sum to 255. Neighbours outside the source
// read as 0 (transparent); the 32-bit samplers weight colours by alpha so
// transparent neighbours do not darken an edge. The wrapping samplers take
// coordinates modulo the source size instead.
#include "engine/blend/paint_op.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage8;
class CImage32;

// Draws src rotated by angle (radians) and scaled by scale about the source
// point (cx, cy) into the rectangle (x, y, w, h) of dst, the source point
// landing on dst's centre: a destination pixel at offset (E, D) from that
// centre reads the source at (cx, cy) + R(angle)(E, D) / scale + (0.5, 0.5).
// Bilinear with antiAlias, else the nearest pixel (destination pixels whose
// source lies outside keep their value). Scale 0 draws nothing.
void RotateScaleImage8(CImage8& dst, const CImage8& src, double angle, double scale, bool antiAlias, int x, int y,
                       int w, int h, int cx, int cy);
void RotateScaleImage32(CImage32& dst, const CImage32& src, double angle, double scale, bool antiAlias, int x,
                        int y, int w, int h, int cx, int cy);

// False (and 0) when the position lies left of or above -1.0 or its pixel at
// or past the width or height.
bool SampleBilinearImage8(const CImage8& src, std::int64_t x16, std::int64_t y16, TBpp8& out);
bool SampleBilinearImage32At(const CImage32& src, std::int64_t x16, std::int64_t y16, TBpp32& out);
// Coordinates wrap around the source in both directions (an empty source
// gives 0).
TBpp8 SampleBilinearWrapImage8(const CImage8& src, std::int64_t x16, std::int64_t y16);
TBpp32 SampleBilinearWrapImage32(const CImage32& src, std::int64_t x16, std::int64_t y16);

// Stamp blits: the whole source with its top-left corner at (x, y) of the
// destination, clipped to both; false when nothing is left. Same row blends
// and row-buffer rules as the blit family of engine/compose/tiled_blit.h.
bool BlitTiledAll8ToImage8(const TPaintOp8& op, CImage8& dst, int x, int y, const TiledImage8& src);
bool BlitImage8ToTiled1All(const TPaintOp8& op, TiledImage1& dst, int x, int y, const CImage8& src);
bool BlitImage32ToTiled1All(const TPaintOp8& op, TiledImage1& dst, int x, int y, const CImage32& src);
bool BlitImage32ToTiled8All(const TPaintOp8& op, TiledImage8& dst, int x, int y, const CImage32& src);

} // namespace vorn
