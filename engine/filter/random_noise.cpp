/*
 * Fills the work rectangle with noise in two passes. The first samples the noise into a float
 * buffer and tracks its extremes; the second stretches each sample over those extremes to an index
 * into a 256-entry ramp and writes that colour to the tiles. RandomNoise32 and RandomNoise8 differ
 * in how they build the ramp, then share the Fill template. The buffer is obtained before the
 * generator is reseeded or the layer touched, so a false return leaves both as they were.
 */
#include "engine/filter/random_noise.h"

#include "engine/compose/perlin_noise.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "platform/random15.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace vorn {

namespace {

constexpr int kMaxScale = 512;

void BlendInto(CImage32& tile, int x, int y, TBpp32 c, std::uint8_t m)
{
    tile.BlendPixel(x, y, c, m);
}

void BlendInto(CImage8& tile, int x, int y, TBpp8 c, std::uint8_t m)
{
    tile.BlendPixel(x, y, c, m);
}

template <class T>
bool Fill(const TFilterContext& context, TiledImage<T>& layer, const typename TiledImage<T>::Pixel (&ramp)[256],
          const TNoiseParams& params)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const TRect r = context.work;
    if (r.width <= 0 || r.height <= 0)
        return false;
    // A 1000 x 300 rectangle gives scale 300, so the noise spans 3.33 cells across and one cell
    // down.
    const int scale = std::min({r.width, r.height, kMaxScale});
    std::vector<float> values;
    try {
        // Samples must be kept because the range is known only after the last one. Widening before
        // the multiplication keeps the product from overflowing int.
        values.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Seeding must come before both draws, and xo must be drawn before yo, or the same seed would
    // give another pattern.
    EngineRandom().Seed(static_cast<std::uint32_t>(params.seed));
    const int xo = Random15() % 255;
    const int yo = Random15() % 255;
    float smallest = 99999.0f;
    float largest = -99999.0f;
    std::size_t i = 0;
    for (int k = 0; k < r.height; ++k) {
        const double y = yo + static_cast<double>(k) / scale;
        double x = xo;
        for (int j = 0; j < r.width; ++j, ++i) {
            const auto v = static_cast<float>(PerlinFractal3(x, y, 0.0, params.octaves, params.persistence, -1, nullptr));
            values[i] = v;
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
            x += 1.0 / scale;
        }
    }
    float range = largest - smallest;
    // Flat noise would divide by zero; with 1 every index becomes 0 and the fill is the plain back
    // colour.
    if (range == 0.0f)
        range = 1.0f;
    i = 0;
    for (int k = 0; k < r.height; ++k) {
        const int y = r.y + k;
        for (int j = 0; j < r.width; ++j, ++i) {
            const int x = r.x + j;
            // The unsigned casts reject negative coordinates too. Each continue still advances i
            // in the loop header, which keeps values[i] in step with the pixel.
            if (static_cast<unsigned>(x) >= static_cast<unsigned>(layer.width)
                || static_cast<unsigned>(y) >= static_cast<unsigned>(layer.height))
                continue;
            // Unselected pixels stay as they are, colour bits of transparent
            // ones included.
            const std::uint8_t m = context.mask ? MaskValueAt(context, x, y) : 255;
            if (m == 0)
                continue;
            // The factor 255.5 lets the top entry cover a small interval, not just the maximum:
            // ratio 1 gives 255.5, cut to 255, and ratio 0.5 gives 127.75, cut to 127.
            const int index = std::clamp(static_cast<int>((values[i] - smallest) / range * 255.5f), 0, 255);
            const Pixel colour = ramp[index];
            const int col = x / kTileSize;
            const int row = y / kTileSize;
            T* tile = const_cast<T*>(layer.FindTile(col, row));
            if (!tile) {
                // An absent tile already reads as its fill value, so a matching colour needs no
                // tile allocated.
                if (colour == layer.TileFill(col, row))
                    continue;
                tile = layer.GetTile(col, row);
                if (!tile)
                    continue;
            }
            const int tx = x & (kTileSize - 1);
            const int ty = y & (kTileSize - 1);
            if (context.mask)
                BlendInto(*tile, tx, ty, colour, m);
            else
                tile->Data()[ty * kTileSize + tx] = colour;
        }
    }
    return true;
}

} // namespace

void TNoiseParams::SetKind6()
{
    octaves = 6;
    persistence = 0.6;
}

void TNoiseParams::SetKind8()
{
    octaves = 8;
    persistence = 1.0;
}

bool RandomNoise32(const TFilterContext& context, TiledImage32& layer, TBpp32 fore, TBpp32 back,
                   const TNoiseParams& params)
{
    TBpp32 ramp[256];
    for (int i = 0; i < 256; ++i) {
        // Each entry starts opaque and only the three colour bytes are interpolated, so the alpha
        // of fore and back has no effect.
        TBpp32 c = 0xff000000u;
        for (int shift : {16, 8, 0})
            c |= static_cast<TBpp32>(NoiseRampValue(static_cast<int>((back >> shift) & 0xffu),
                                                    static_cast<int>((fore >> shift) & 0xffu), i))
                << shift;
        ramp[i] = c;
    }
    return Fill(context, layer, ramp, params);
}

bool RandomNoise8(const TFilterContext& context, TiledImage8& layer, std::uint8_t foreInk, std::uint8_t backInk,
                  const TNoiseParams& params)
{
    TBpp8 ramp[256];
    // With backInk 255 and foreInk 0, entry 128 is (65025 - 32640) / 255 = 127.
    for (int i = 0; i < 256; ++i)
        ramp[i] = static_cast<TBpp8>(NoiseRampValue(backInk, foreInk, i));
    return Fill(context, layer, ramp, params);
}

} // namespace vorn
