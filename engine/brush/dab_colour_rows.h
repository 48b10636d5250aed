#pragma once
// The shading pass of a colour dab: one colour (straight alpha) written into
// a row of 32-bit pixels at a coverage per pixel, 0..255, worked out by the
// geometry pass before. kDabSkip leaves a pixel untouched.
//
// Painting over (alphaOver): a clear pixel takes the colour at alpha
// A c / 255; an opaque one mixes toward it by div255(A c); others unite the
// two alphas, each channel the exact quotient (q w + Q P) / out. Keeping
// alpha: the channels mix toward the colour by div255(A c). Both are the
// normal blends of the colour at opacity c.
//
// Three builds that give the same bytes: the scalar twin, pixel by pixel;
// SSE2 lanes (any x86-64); AVX2 lanes, chosen at run time. A colour of
// alpha 0 runs the twin in every build (it writes its colour bits into
// clear pixels, which no blend does). Stateless and reentrant.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

inline constexpr std::uint32_t kDabSkip = 0xffffffffu;

// One pixel of the rule; the twins and the per-pixel dab path use it. A
// colour of alpha 0 leaves every pixel's colour as it is but a clear
// pixel's, which takes the colour's bits.
inline void WriteDabColour(TBpp32& p, std::uint32_t c, TBpp32 colour, bool over)
{
    if (over)
        NormalOverPixel(p, colour, c);
    else
        BlendNormalKeepAlpha32(p, colour, static_cast<std::uint8_t>(c));
}

using TDabColourRowFn = void (*)(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);

void DabColourRowScalar(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
void DabColourRowSse2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
void DabColourRowAvx2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
// The fastest build on this processor.
TDabColourRowFn DabColourRow();

} // namespace vorn
