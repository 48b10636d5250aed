#pragma once
// Bilinear samplers of plain and tiled images at 16.16 fixed-point positions.
//
// The integer part of a position is position >> 16 (arithmetic shift); the
// weights use the fraction's high byte, f = (position >> 8) & 255, and the
// four weights always sum to 255. A neighbour outside the image counts as 0
// (transparent for colours). The 32-bit samplers give an alpha-weighted mean,
// so transparent neighbours do not darken the colour. Each sampler sets its
// out value to 0 first and gives false, leaving it 0, when the position lies
// left of or above -1.0 or its integer part lies at or past the width or
// height. Readers only: safe from any number of threads while nobody writes.
#include "engine/support/pixel_types.h"

namespace vorn {

class CImage32;
class CImage8;
template <class T>
class TiledImage;

// Weights of the pixels (X, Y), (X + 1, Y), (X, Y + 1), (X + 1, Y + 1) for
// the fractions fx, fy in 0..255.
struct TBilinearWeights {
    int w00 = 255;
    int w10 = 0;
    int w01 = 0;
    int w11 = 0;

    static constexpr TBilinearWeights Of(int fx, int fy)
    {
        TBilinearWeights w;
        w.w00 = ((256 - fx) * (255 - fy)) >> 8;
        w.w10 = ((fx + 1) * (255 - fy)) >> 8;
        w.w01 = (fy * (256 - fx)) >> 8;
        w.w11 = 255 - w.w00 - w.w10 - w.w01;
        return w;
    }
};

// The alpha-weighted mean of the four pixels (order as the weights), 0 when
// every weighted alpha is 0.
TBpp32 BilinearAlphaMean32(const TBpp32 (&p)[4], const TBilinearWeights& w);

bool SampleBilinear8(const TiledImage<CImage8>& image, int x, int y, TBpp8& outValue);
bool SampleBilinear32(const TiledImage<CImage32>& image, int x, int y, TBpp32& outColour);
bool SampleBilinearImage32(const CImage32& image, int x, int y, TBpp32& outColour);

} // namespace vorn
