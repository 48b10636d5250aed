#pragma once
// The integer arithmetic every pixel kernel shares. Colour is straight alpha;
// channels are bytes 0..255 (16-bit channels 0..65535).
//   Div255(x)      = ((x + 1) + ((x + 1) >> 8)) >> 8, equal to x / 255 rounded
//                    down for 0 <= x <= 65025; larger products (exclusion,
//                    soft light) use the formula itself, not the quotient.
//   Scale256(v,op) = v * (op + 1) >> 8, the cheaper weighting of fast paths.
//   Div65535(x)    = (x + (x >> 16) + 1) >> 16, the 16-bit counterpart.
// The packing helpers read and build the TBpp32 word 0xAARRGGBB.
#include "engine/support/pixel_types.h"

#include <cstdint>

// The per-pixel helpers are forced inline: a row function holds one loop per
// blend mode, and without the hint the compiler stops inlining these once the
// function grows, turning every channel into a call.
#define VORN_PIXEL_INLINE inline __attribute__((always_inline))

namespace vorn {

constexpr VORN_PIXEL_INLINE std::uint32_t Div255(std::uint32_t x)
{
    return ((x + 1) + ((x + 1) >> 8)) >> 8;
}

constexpr VORN_PIXEL_INLINE std::uint32_t Scale256(std::uint32_t v, std::uint32_t op)
{
    return (v * (op + 1)) >> 8;
}

constexpr VORN_PIXEL_INLINE std::uint32_t Div65535(std::uint64_t x)
{
    return static_cast<std::uint32_t>((x + (x >> 16) + 1) >> 16);
}

constexpr VORN_PIXEL_INLINE std::uint32_t ChB(TBpp32 p) { return p & 0xffu; }
constexpr VORN_PIXEL_INLINE std::uint32_t ChG(TBpp32 p) { return (p >> 8) & 0xffu; }
constexpr VORN_PIXEL_INLINE std::uint32_t ChR(TBpp32 p) { return (p >> 16) & 0xffu; }
constexpr VORN_PIXEL_INLINE std::uint32_t ChA(TBpp32 p) { return p >> 24; }

// x / r rounded down, for x < 2^24 and 0 < r <= 65025, from inv = 1.0 / r:
// one floating-point division per pixel instead of one integer division per
// channel. A non-integer quotient lies at least 1 / r below the next integer,
// far more than the rounding error, so the small bias only lifts exact
// quotients that rounding put just under their value.
constexpr VORN_PIXEL_INLINE std::uint32_t QuotientByReciprocal(std::uint32_t x, double inv)
{
    return static_cast<std::uint32_t>(x * inv + 1e-7);
}

// Channel i of a 32-bit pixel in memory order (0 B, 1 G, 2 R, 3 A).
constexpr VORN_PIXEL_INLINE std::uint32_t Ch(TBpp32 p, int i) { return (p >> (8 * i)) & 0xffu; }

constexpr VORN_PIXEL_INLINE TBpp32 PackBgra(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

constexpr VORN_PIXEL_INLINE TBpp32 WithAlpha(TBpp32 p, std::uint32_t a)
{
    return (p & 0x00ffffffu) | (a << 24);
}

constexpr VORN_PIXEL_INLINE std::uint32_t Ch16(TBpp64 p, int i)
{
    return static_cast<std::uint32_t>((p >> (16 * i)) & 0xffffu);
}

constexpr VORN_PIXEL_INLINE TBpp64 Pack16(std::uint64_t b, std::uint64_t g, std::uint64_t r, std::uint64_t a)
{
    return b | (g << 16) | (r << 32) | (a << 48);
}

constexpr VORN_PIXEL_INLINE TBpp64 WithAlpha16(TBpp64 p, std::uint64_t a)
{
    return (p & 0x0000ffffffffffffull) | (a << 48);
}

// Widens a byte to the 16-bit range so that 255 means 0xffff.
constexpr VORN_PIXEL_INLINE std::uint32_t Widen8To16(std::uint32_t v) { return v * 257u; }

// Colour-only mix by w: B, G, R move toward s by w / 255 (each channel
// Div255(d * (255 - w) + s * w)), A stays. Blue and red share one 32-bit
// word as two 16-bit lanes: every intermediate of Div255 stays below 65536,
// so the lanes never carry into each other and the result is exact.
constexpr VORN_PIXEL_INLINE TBpp32 MixColourKeepAlpha(TBpp32 d, TBpp32 s, std::uint32_t w)
{
    const std::uint32_t iw = 255 - w;
    std::uint32_t rb = (d & 0xff00ffu) * iw + (s & 0xff00ffu) * w + 0x10001u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    std::uint32_t g = ((d >> 8) & 0xffu) * iw + ((s >> 8) & 0xffu) * w + 1;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    return rb | (g << 8) | (d & 0xff000000u);
}

// Opaque mix by w, the 256-based fast-path variant of the colour-only mix.
constexpr VORN_PIXEL_INLINE TBpp32 MixOpaque(TBpp32 d, TBpp32 s, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    return PackBgra((ChB(d) * iw + ChB(s) * w) >> 8, (ChG(d) * iw + ChG(s) * w) >> 8,
                    (ChR(d) * iw + ChR(s) * w) >> 8, ChA(d));
}

// B, G, R of s with the alpha of d.
constexpr VORN_PIXEL_INLINE TBpp32 CopyColourKeepAlpha(TBpp32 d, TBpp32 s)
{
    return (s & 0x00ffffffu) | (d & 0xff000000u);
}

} // namespace vorn
