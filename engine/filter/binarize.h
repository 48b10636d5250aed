#pragma once
// Binarisation: a raster layer reduced to ink and nothing. A 32-bit layer
// becomes opaque black (0xFF000000) on full transparency (0), an 8-bit
// layer 255 on 0. The threshold is given or found by Otsu's method from the
// histogram of the whole layer; a pixel is ink when its darkness (32-bit) or
// value (8-bit) is at least the threshold. Selected pixels (any non-zero mask
// value) are binarised in full, others keep their value.
#include "engine/filter/filter_context.h"

#include <cstdint>

namespace vorn {

// Ink measure of a 32-bit pixel, 0..255: 0 for alpha 0 and for white,
// otherwise (255 - luminance) scaled by alpha. Luminance here weighs green
// 38470 so that white gives exactly 255.
constexpr int FilterLuminance(std::uint32_t p)
{
    return static_cast<int>((19595u * ((p >> 16) & 0xff) + 38470u * ((p >> 8) & 0xff) + 7471u * (p & 0xff)) >> 16);
}

constexpr int Darkness32(std::uint32_t p)
{
    const unsigned a = p >> 24;
    if (a == 0)
        return 0;
    const int l = FilterLuminance(p);
    if (l == 255)
        return 0;
    const unsigned c = 255u - static_cast<unsigned>(l);
    if (a == 255)
        return static_cast<int>(c);
    const unsigned x = c * a + 1;
    return static_cast<int>((x + (x >> 8)) >> 8);
}

// Threshold taken modulo 256.
void Binarize32(const TFilterContext& context, TiledImage32& layer, int threshold);
void Binarize8(const TFilterContext& context, TiledImage8& layer, int threshold);
// The threshold of the whole layer (mask and work rectangle play no part),
// taken before the layer changes.
void BinarizeAuto32(const TFilterContext& context, TiledImage32& layer);
void BinarizeAuto8(const TFilterContext& context, TiledImage8& layer);

// 1..255 (best split + 1), or 128 when fewer than two values occur.
int OtsuThreshold32(const TiledImage32& layer);
int OtsuThreshold8(const TiledImage8& layer);
// The split of a 256-bin histogram, the same rule.
int OtsuThresholdOfHistogram(const std::uint32_t (&bins)[256]);

} // namespace vorn
