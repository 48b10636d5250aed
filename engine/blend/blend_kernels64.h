#pragma once
// Kernels of 64-bit pixels (TBpp64: four 16-bit channels B, G, R, A, straight
// alpha) with a 16-bit opacity 0..0xffff, and the colour-only blend of a 64-bit
// source into a 32-bit pixel with an 8-bit opacity.
#include "engine/blend/blend_math.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

// Colour-only normal blend; the destination alpha is kept.
inline void BlendColor64(TBpp64& d, const TBpp64& s, std::uint16_t op)
{
    const std::uint32_t sA = Ch16(s, 3);
    if (op == 0 || sA == 0)
        return;
    if (sA == 0xffff && op == 0xffff) {
        d = (s & 0x0000ffffffffffffull) | (d & 0xffff000000000000ull);
        return;
    }
    const std::uint32_t b = op == 0xffff ? sA : Div65535(std::uint64_t{sA} * op);
    const std::uint64_t ib = 0xffffu - b;
    TBpp64 out = d & 0xffff000000000000ull;
    for (int i = 0; i < 3; ++i)
        out |= std::uint64_t{Div65535(std::uint64_t{b} * Ch16(s, i) + Ch16(d, i) * ib)} << (16 * i);
    d = out;
}

// Normal blend over, the result alpha the union of both.
inline void BlendOver64(TBpp64& d, const TBpp64& s, std::uint16_t op)
{
    const std::uint64_t sA = Ch16(s, 3), dA = Ch16(d, 3);
    const std::uint64_t e = Div65535(op * sA);
    const std::uint64_t x = 0xffffu * dA + op * sA - e * dA;
    const std::uint64_t rA = Div65535(x);
    if (rA == 0)
        return;
    const std::uint64_t k = Div65535(dA * (0xffffu - e));
    TBpp64 out = rA << 48;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t dc = Ch16(d, i), sc = Ch16(s, i);
        const std::uint64_t v = dc == sc ? dc : std::min<std::uint64_t>(0xffff, (dc * k + e * sc) / rA);
        out |= v << (16 * i);
    }
    d = out;
}

// Colour-only normal blend of a 64-bit source into a 32-bit pixel by the high
// bytes of its channels; A of d is kept.
inline void BlendNormalKeepAlpha64To32(TBpp32& d, const TBpp64& s, std::uint8_t op)
{
    std::uint32_t w = ((op * Ch16(s, 3)) >> 8) + 1;
    w = (w + (w >> 8)) >> 8;
    const std::uint32_t iw = 255 - w;
    TBpp32 out = d & 0xff000000u;
    for (int i = 0; i < 3; ++i)
        out |= Div255(Ch(d, i) * iw + (Ch16(s, i) >> 8) * w) << (8 * i);
    d = out;
}

} // namespace vorn
