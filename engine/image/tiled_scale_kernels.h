#pragma once
// The box walk of the scalers, written once for every source kind. A source
// adaptor hands out the pixels of one source row span; an accumulator turns
// (value, weight) pairs into the box average. Included by the scaler
// sources only.
//
// Weights are in 1/255 units. Along one axis the box of destination pixel d
// runs from d * step to (d + 1) * step (16.16, computed in 64 bits); its
// first pixel weighs 255 - f(start), its last f(end), a single pixel
// f(end) - f(start), every other 255, with f(v) = bits 8..15 of v. A pixel
// weighs column weight x row weight / 255. All sums are 64-bit: a box of a
// 256:1 reduction already holds more than 65,536 pixels of up to 255 x 255.
#include "engine/image/tiled_image.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace vorn {
namespace scale_detail {

struct TBoxAxis {
    std::uint64_t first = 0;  // first and last source index, inclusive
    std::uint64_t last = 0;
    std::uint32_t firstWeight = 0;
    std::uint32_t lastWeight = 0;

    std::uint32_t Weight(std::uint64_t i) const { return i == first ? firstWeight : i == last ? lastWeight : 255u; }
};

inline TBoxAxis BoxAxis(std::uint32_t step, std::uint32_t d)
{
    const std::uint64_t p0 = std::uint64_t{d} * step;
    const std::uint64_t p1 = p0 + step;
    const auto f0 = static_cast<std::uint32_t>((p0 >> 8) & 255u);
    const auto f1 = static_cast<std::uint32_t>((p1 >> 8) & 255u);
    TBoxAxis a;
    a.first = p0 >> 16;
    a.last = p1 >> 16;
    if (a.first == a.last) {
        a.firstWeight = a.lastWeight = f1 - f0;
    } else {
        a.firstWeight = 255u - f0;
        a.lastWeight = f1;
        // A last pixel of weight 0 adds nothing to any sum.
        if (a.lastWeight == 0) {
            --a.last;
            a.lastWeight = a.first == a.last ? a.firstWeight : 255u;
        }
    }
    return a;
}

// Sums of a grey (or coverage) box: value x weight / 255 and the weights.
struct TGreyBoxSum {
    std::uint64_t sum = 0;
    std::uint64_t weight = 0;

    void Add(std::uint32_t v, std::uint32_t w)
    {
        sum += v * w / 255u;
        weight += w;
    }
    void AddEmpty(std::uint32_t w) { weight += w; }
    int Result() const { return sum ? static_cast<int>(sum * 255u / weight) : 0; }
};

// Sums of a colour box, colours weighted by the weighted alpha.
struct TColourBoxSum {
    std::uint64_t alpha = 0;
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    std::uint64_t weight = 0;

    void Add(TBpp32 p, std::uint32_t w)
    {
        const std::uint32_t a = (p >> 24) * w / 255u;
        alpha += a;
        red += ((p >> 16) & 255u) * a;
        green += ((p >> 8) & 255u) * a;
        blue += (p & 255u) * a;
        weight += w;
    }
    void AddEmpty(std::uint32_t w) { weight += w; }
    TBpp32 Result() const
    {
        if (!alpha)
            return 0;
        return static_cast<TBpp32>((alpha * 255u / weight) << 24 | (red / alpha) << 16 | (green / alpha) << 8
                                   | blue / alpha);
    }
};

// Source adaptors: Width, Height, and ForSpan(row, c0, c1, f) calling
// f(column, value) for columns c0..c1 of an inside row, all inside.
template <class TTile>
struct TTiledBoxSource {
    using Traits = TTiledTraits<TTile>;
    const TiledImage<TTile>& img;

    std::uint64_t Width() const { return static_cast<std::uint64_t>(img.width); }
    std::uint64_t Height() const { return static_cast<std::uint64_t>(img.height); }

    // 1-bit pixels count 255 when set.
    static std::uint32_t Value(typename Traits::Pixel p)
    {
        if constexpr (std::is_same_v<TTile, CImage1>)
            return p ? 255u : 0u;
        else
            return p;
    }

    template <class F>
    void ForSpan(std::uint64_t row, std::uint64_t c0, std::uint64_t c1, F&& f) const
    {
        const int tileRow = static_cast<int>(row >> kTileShift);
        const int py = static_cast<int>(row & (kTileSize - 1));
        for (std::uint64_t c = c0; c <= c1;) {
            const int tileCol = static_cast<int>(c >> kTileShift);
            const std::uint64_t segEnd = std::min<std::uint64_t>(c1, (std::uint64_t(tileCol) << kTileShift) + kTileSize - 1);
            if (const TTile* tile = img.FindTile(tileCol, tileRow)) {
                for (; c <= segEnd; ++c)
                    f(c, Value(Traits::GetTilePixel(*tile, static_cast<int>(c & (kTileSize - 1)), py)));
            } else {
                const std::uint32_t v = Value(Traits::ReadFill(img.TileFill(tileCol, tileRow)));
                for (; c <= segEnd; ++c)
                    f(c, v);
            }
        }
    }
};

struct TImage32BoxSource {
    const CImage32& img;

    std::uint64_t Width() const { return static_cast<std::uint64_t>(img.width); }
    std::uint64_t Height() const { return static_cast<std::uint64_t>(img.height); }

    template <class F>
    void ForSpan(std::uint64_t row, std::uint64_t c0, std::uint64_t c1, F&& f) const
    {
        const TBpp32* p = img.ConstPixelPtrFast(0, static_cast<int>(row));
        for (std::uint64_t c = c0; c <= c1; ++c)
            f(c, p[c]);
    }
};

// Adds every pixel of the box of destination pixel (x, y) to the sums.
template <class TSource, class TSum>
void WalkBox(const TSource& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x, std::uint32_t y,
             TSum& sum)
{
    const TBoxAxis cols = BoxAxis(stepX, x);
    const TBoxAxis rows = BoxAxis(stepY, y);
    const std::uint64_t width = src.Width();
    const std::uint64_t height = src.Height();
    // Columns inside the source: c0 .. insideLast (none when c0 >= width).
    const std::uint64_t insideLast = std::min(cols.last, width - 1);
    for (std::uint64_t r = rows.first; r <= rows.last; ++r) {
        const std::uint32_t wr = rows.Weight(r);
        if (wr == 0)
            continue;
        const bool rowInside = r < height && cols.first < width;
        if (rowInside)
            src.ForSpan(r, cols.first, insideLast, [&](std::uint64_t c, auto v) { sum.Add(v, cols.Weight(c) * wr / 255u); });
        for (std::uint64_t c = rowInside ? insideLast + 1 : cols.first; c <= cols.last; ++c)
            sum.AddEmpty(cols.Weight(c) * wr / 255u);
    }
}

} // namespace scale_detail
} // namespace vorn
