#pragma once
// The painted A4 page the page benchmarks work on: 600 dpi (4960 x 7015),
// ten 32-bit layers. The bottom one is paper over the whole page (a light
// tone with grain); each of the nine above holds painted strokes (discs
// swept along wandering paths, soft edges, colour varying along the
// stroke, grain in every pixel) over about a fifth to a third of the page,
// the rest empty. Every pixel of a stroke differs from its neighbours a
// little, so no tile is uniform.
#include "engine/document/manga_document.h"
#include "engine/support/pixel_types.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace bench_support {

constexpr int kPageW = 4960;
constexpr int kPageH = 7015;
constexpr int kPageLayers = 10;

inline std::uint32_t Grain(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// One layer's straight-alpha pixels, row-major, into `page`.
inline void PaintLayer(std::vector<vorn::TBpp32>& page, int layer)
{
    std::fill(page.begin(), page.end(), 0u);
    if (layer == 0) {
        for (int y = 0; y < kPageH; ++y)
            for (int x = 0; x < kPageW; ++x) {
                const int g = static_cast<int>(Grain(x, y, 1) & 15) - 8;
                const auto v = static_cast<vorn::TBpp32>(236 + g);
                page[static_cast<std::size_t>(y) * kPageW + x] = 0xff000000u | (v + 4) << 16 | v << 8 | (v - 6);
            }
        return;
    }
    std::mt19937 rng(1000u + static_cast<unsigned>(layer));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int strokes = 40 + layer * 4;
    for (int s = 0; s < strokes; ++s) {
        double x = unit(rng) * kPageW;
        double y = unit(rng) * kPageH;
        double angle = unit(rng) * 6.283;
        const double radius = 12 + unit(rng) * 70;
        const int steps = 60 + static_cast<int>(unit(rng) * 200);
        const double r0 = unit(rng) * 255, g0 = unit(rng) * 255, b0 = unit(rng) * 255;
        for (int k = 0; k < steps; ++k) {
            angle += (unit(rng) - 0.5) * 0.4;
            x += std::cos(angle) * radius * 0.35;
            y += std::sin(angle) * radius * 0.35;
            const double fade = 0.6 + 0.4 * std::sin(k * 0.05);
            const int x0 = std::max(0, static_cast<int>(x - radius));
            const int x1 = std::min(kPageW - 1, static_cast<int>(x + radius));
            const int y0 = std::max(0, static_cast<int>(y - radius));
            const int y1 = std::min(kPageH - 1, static_cast<int>(y + radius));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const double d = std::hypot(px - x, py - y) / radius;
                    if (d >= 1.0)
                        continue;
                    const std::uint32_t n = Grain(px, py, static_cast<std::uint32_t>(layer));
                    const int alpha = std::min(255, static_cast<int>((1.0 - d * d) * 400) - static_cast<int>(n & 31));
                    vorn::TBpp32& p = page[static_cast<std::size_t>(py) * kPageW + px];
                    if (alpha <= static_cast<int>(p >> 24))
                        continue;
                    const auto c = [&](double v, int shift) {
                        const int j = static_cast<int>((n >> shift) & 15) - 8;
                        return static_cast<vorn::TBpp32>(std::clamp(static_cast<int>(v * fade) + j, 0, 255));
                    };
                    p = static_cast<vorn::TBpp32>(std::max(alpha, 0)) << 24 | c(r0, 8) << 16 | c(g0, 12) << 8 |
                        c(b0, 16);
                }
        }
    }
}

// Paints the page into doc, a new document of the page's size with one
// layer: the other layers are added, every layer is painted and compacted.
// eachLayer, when given, sees each layer's pixels once written. False when
// a layer cannot be added or written.
inline bool PaintPage(vorn::CMangaDocument& doc,
                      const std::function<void(int, const std::vector<vorn::TBpp32>&)>& eachLayer = {})
{
    for (int i = 1; i < kPageLayers; ++i) {
        int index = 0;
        if (!doc.AddLayer32(&index, false))
            return false;
    }
    std::vector<vorn::TBpp32> pixels(static_cast<std::size_t>(kPageW) * kPageH);
    for (int i = 0; i < kPageLayers; ++i) {
        PaintLayer(pixels, i);
        vorn::TiledImage32& store = doc.GetLayer(i)->store32;
        for (int y = 0; y < kPageH; ++y)
            if (!store.WriteRow(pixels.data() + static_cast<std::size_t>(y) * kPageW, 0, y, kPageW))
                return false;
        store.CompactAll();
        if (eachLayer)
            eachLayer(i, pixels);
    }
    return true;
}

} // namespace bench_support
