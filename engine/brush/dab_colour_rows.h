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
// SSE2 (any x86-64), whose lanes take blocks over opaque pixels and leave
// the others to the twin; AVX2, chosen at run time, all on lanes. A colour
// of alpha 0 runs the twin in every build (it writes its colour bits into
// clear pixels, which no blend does). Stateless and reentrant.
#include "engine/compose/blend_kernels.h"
#include "engine/compose/blend_math.h"
#include "engine/image/pixel_types.h"

#include <cstdint>

namespace vorn {

inline constexpr std::uint32_t kDabSkip = 0xffffffffu;

// One pixel of the rule; the twins and the per-pixel dab path use it.
inline void WriteDabColour(TBpp32& p, std::uint32_t c, TBpp32 colour, bool over)
{
    if (!over) {
        BlendNormalKeepAlpha32(p, colour, static_cast<std::uint8_t>(c));
        return;
    }
    const std::uint32_t A = ChA(colour);
    const std::uint32_t a = ChA(p);
    if (a == 0) {
        p = c == 255 ? colour : WithAlpha(colour, A * c / 255);
        return;
    }
    if (c == 255 && A == 255) {
        p = colour;
        return;
    }
    if (a == 255) {
        const std::uint32_t s = Div255(A * c);
        TBpp32 mixed = 0xff000000u;
        for (int i = 0; i < 3; ++i)
            mixed |= Div255(Ch(p, i) * (255 - s) + Ch(colour, i) * s) << (8 * i);
        p = mixed;
        return;
    }
    const std::uint32_t P = c * A;
    const std::uint32_t s = Div255(P);
    const std::uint32_t t = Div255(255 * a);
    const std::uint32_t out = P + 255 * a - s * t;
    if (out == 0)
        return;
    const std::uint32_t w = (255 - s) * t;
    const double inverse = 1.0 / out;
    TBpp32 result = Div255(out) << 24;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t q = Ch(p, i), Q = Ch(colour, i);
        result |= (q == Q ? q : QuotientByReciprocal(q * w + Q * P, inverse)) << (8 * i);
    }
    p = result;
}

using TDabColourRowFn = void (*)(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);

void DabColourRowScalar(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
void DabColourRowSse2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
void DabColourRowAvx2(TBpp32* d, const std::uint32_t* coverage, int count, TBpp32 colour, bool over);
// The fastest build on this processor.
TDabColourRowFn DabColourRow();

} // namespace vorn
