#pragma once
// The one test that decides whether two straight-alpha colours count as the
// same for the flood fills, the magic wand and the similarity conversion of
// composites (kSelectByColour). Equal colours are always the same; a tolerance
// of 0 or 1 admits nothing else; otherwise the alphas may differ by at most
// the tolerance, and the two colours laid over opaque white (fully
// transparent black becoming white) by at most three times the tolerance in
// the sum of their red, green and blue differences.
#include "engine/blend/blend_kernels.h"

#include <cstdlib>

namespace vorn {

inline bool ColorDiffers32(TBpp32 a, TBpp32 b, int tolerance)
{
    if (a == b)
        return false;
    if (tolerance <= 1)
        return true;
    if (std::abs(static_cast<int>(ChA(a)) - static_cast<int>(ChA(b))) > tolerance)
        return true;
    TBpp32 wa = 0xffffffffu, wb = 0xffffffffu;
    ColourOnlyBlend<blend::Normal>(wa, a, 255);
    ColourOnlyBlend<blend::Normal>(wb, b, 255);
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += std::abs(static_cast<int>(Ch(wa, i)) - static_cast<int>(Ch(wb, i)));
    return sum > 3 * tolerance;
}

} // namespace vorn
