#pragma once
// Packing, conversion and comparison of pixel values. Colour pixels are read
// as bytes B, G, R (and A) in memory, as TBpp32 lays them out. The difference
// functions measure how far two pixels of one type are apart on a 0..255
// scale; the tolerance tests of fills and selections use them.
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <cstdlib>

namespace vorn {

inline constexpr TBpp32 kOpaqueBlack = 0xff000000u;
inline constexpr TBpp32 kOpaqueWhite = 0xffffffffu;

constexpr TBpp32 MakeBpp32(std::uint32_t v)
{
    return v;
}

constexpr TBpp16 MakeBpp16(std::uint32_t v)
{
    return static_cast<TBpp16>(v & 0xffffu);
}

constexpr TBpp8 MakeBpp8(std::uint32_t v)
{
    return static_cast<TBpp8>(v & 0xffu);
}

// A 1-bit value held in a byte.
constexpr TBpp1 MakeBpp1(std::uint32_t v)
{
    return static_cast<TBpp1>(v & 0xffu);
}

constexpr TBpp64 MakeBpp64(std::uint32_t lo, std::uint32_t hi)
{
    return (static_cast<TBpp64>(hi) << 32) | lo;
}

// Alpha in bits 48..63, red 32..47, green 16..31, blue 0..15.
constexpr TBpp64 MakeBpp64Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (static_cast<TBpp64>(a & 0xffffu) << 48) | (static_cast<TBpp64>(r & 0xffffu) << 32)
        | (static_cast<TBpp64>(g & 0xffffu) << 16) | static_cast<TBpp64>(b & 0xffffu);
}

constexpr int FullOpacity8()
{
    return 255;
}

constexpr int FullOpacity16()
{
    return 0xffff;
}

// Each 8-bit channel c becomes the 16-bit channel c * 256.
constexpr TBpp64 Bpp32To64(std::uint32_t argb)
{
    TBpp64 wide = 0;
    for (int channel = 0; channel < 4; ++channel)
        wide |= static_cast<TBpp64>((argb >> (8 * channel)) & 0xffu) << (16 * channel + 8);
    return wide;
}

// Each 16-bit channel of the pixel hi:lo becomes its high byte.
constexpr TBpp32 Bpp64To32(std::uint32_t lo, std::uint32_t hi)
{
    const TBpp64 wide = MakeBpp64(lo, hi);
    TBpp32 narrow = 0;
    for (int channel = 0; channel < 4; ++channel)
        narrow |= static_cast<TBpp32>((wide >> (16 * channel + 8)) & 0xffu) << (8 * channel);
    return narrow;
}

// The weights sum to 65535, so white gives 255.
constexpr int Luminance(const std::uint8_t* bgr)
{
    return (bgr[2] * 19595 + bgr[1] * 38469 + bgr[0] * 7471) / 65535;
}

// The luminance of a 32-bit pixel's colour, 0..255.
constexpr int LuminanceOf(TBpp32 c)
{
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                 static_cast<std::uint8_t>(c >> 16)};
    return Luminance(bgr);
}

constexpr int AverageRgb(const std::uint8_t* bgr)
{
    return (bgr[0] + bgr[1] + bgr[2]) / 3;
}

// (minimum + maximum of the three bytes) / 2, rounded down.
constexpr int Lightness(const std::uint8_t* bgr)
{
    int lo = bgr[0];
    int hi = bgr[0];
    for (int i = 1; i < 3; ++i) {
        lo = bgr[i] < lo ? bgr[i] : lo;
        hi = bgr[i] > hi ? bgr[i] : hi;
    }
    return (lo + hi) / 2;
}

constexpr int ColorDistanceSq(const std::uint8_t* p, const std::uint8_t* q)
{
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += (p[i] - q[i]) * (p[i] - q[i]);
    return sum;
}

inline int ByteDiff(const std::uint8_t* p, const std::uint8_t* q)
{
    return std::abs(p[0] - q[0]);
}

// 255 when bit 0 of the two bytes differs, else 0.
constexpr int BitDiff(const std::uint8_t* p, const std::uint8_t* q)
{
    return ((p[0] ^ q[0]) & 1) ? 255 : 0;
}

constexpr int BitXor255(const std::uint8_t* p, const std::uint8_t* q)
{
    return BitDiff(p, q);
}

// The mean absolute difference of the colour bytes, at least 1 when any differs.
inline int RgbDiff(const std::uint8_t* p, const std::uint8_t* q)
{
    const int sum = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
    if (sum == 0)
        return 0;
    return sum / 3 < 1 ? 1 : sum / 3;
}

// The absolute differences of all four bytes over 3, limited to 1..255
// when any differs.
inline int ArgbDiff(const std::uint8_t* p, const std::uint8_t* q)
{
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += std::abs(p[i] - q[i]);
    if (sum == 0)
        return 0;
    const int d = sum / 3;
    return d < 1 ? 1 : (d > 255 ? 255 : d);
}

constexpr int ReturnZero2(const std::uint8_t*, const std::uint8_t*)
{
    return 0;
}

// Exchanges bytes 0 and 2 in place.
inline void SwapRedBlue(std::uint8_t* p)
{
    const std::uint8_t t = p[0];
    p[0] = p[2];
    p[2] = t;
}

// Exchanges bits 0..7 and 16..23 of v in place and returns v.
inline std::uint32_t SwapRedBlue32(std::uint32_t& v)
{
    v = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    return v;
}

} // namespace vorn
