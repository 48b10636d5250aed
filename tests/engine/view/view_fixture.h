#pragma once
// A small layered document for the view's tests: 32-, 8- and 1-bit layers,
// a composited folder with a clipping group and a mask, a pass-through
// folder, layer offsets (multiples of 8, so every reduced level used here
// places them on whole pixels) and sizes that are not multiples of a tile.
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn::test {

inline constexpr int kViewDocW = 320;
inline constexpr int kViewDocH = 224;

class TRandom {
public:
    explicit TRandom(std::uint32_t seed) : seed_(seed) {}
    std::uint32_t Next()
    {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 8;
    }

private:
    std::uint32_t seed_;
};

// Alphas spread over 0..255 with plenty of 0 and 255.
inline TBpp32 RandomPixel(TRandom& rng)
{
    const std::uint32_t r = rng.Next();
    const std::uint32_t pick = r % 5;
    const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : (r >> 4) & 0xff;
    return (a << 24) | (rng.Next() & 0xffffff);
}

inline void PaintRandom(CMangaLayer& layer, TRandom& rng, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            switch (layer.kind) {
            case kLayer32bpp:
                layer.store32.SetPixel(x, y, RandomPixel(rng));
                break;
            case kLayer8bpp:
                layer.store8.SetPixel(x, y, static_cast<TBpp8>(rng.Next() % 3 == 0 ? 0 : rng.Next() & 0xff));
                break;
            default:
                layer.store1.SetPixel(x, y, static_cast<TBpp1>((rng.Next() >> 3) & 1));
                break;
            }
        }
    }
}

struct TViewLayerPlan {
    int id;
    int parent;
    std::uint32_t kind;
    int mode;
    int alpha;
};

// Bottom to top: A (32); F (composited folder, multiply) holding B (8-bit,
// red) with its clipped C (32) and mask M (32); P (pass-through folder at
// alpha 160) holding D (1-bit, blue, offset) and E (32, screen, offset).
inline void BuildViewDocument(CMangaDocument& doc, std::uint32_t seed = 77)
{
    const std::vector<TViewLayerPlan> plans = {
        {1, -1, kLayer32bpp, 1, 255},  // A
        {2, 10, kLayer8bpp, 1, 220},   // B
        {3, 10, kLayer32bpp, 2, 200},  // C (clipping)
        {4, 10, kLayer32bpp, 1, 180},  // M (mask)
        {10, -1, kLayerFolder, 2, 230}, // F
        {5, 20, kLayer1bpp, 1, 255},   // D
        {6, 20, kLayer32bpp, 7, 190},  // E
        {20, -1, kLayerFolder, 0, 160}, // P
    };
    std::vector<TLayerPlan> tree;
    for (const TViewLayerPlan& p : plans)
        tree.push_back({p.kind, p.id, p.parent});
    BuildLayers(doc, tree, kViewDocW, kViewDocH);
    TRandom rng(seed);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        CMangaLayer& layer = *doc.GetLayer(static_cast<int>(i));
        layer.mode = plans[i].mode;
        layer.alpha = static_cast<std::uint8_t>(plans[i].alpha);
        if (!layer.IsFolder())
            PaintRandom(layer, rng, 3 * static_cast<int>(i), 5 * static_cast<int>(i), kViewDocW - static_cast<int>(i),
                        kViewDocH - 2 * static_cast<int>(i));
    }
    doc.GetLayer(1)->color = 0xffd02020u;
    doc.GetLayer(2)->clipping = 1;
    doc.GetLayer(3)->masking = 1;
    doc.GetLayer(5)->color = 0xff2040e0u;
    doc.GetLayer(5)->ofsx = 8;
    doc.GetLayer(5)->ofsy = -16;
    doc.GetLayer(6)->ofsx = -24;
    doc.GetLayer(6)->ofsy = 8;
    doc.RebuildAllLevels();
}

// The document compositor's output over a transparent ground, flattened on
// the engine's checkerboard whose corner lies at the document origin.
inline CImage32 CompositeOnChecker(CMangaDocument& doc, const CEngineSettings& settings)
{
    CImage32 image(doc.width, doc.height);
    TCompositeOptions options;
    options.background = 0;
    options.includeDrafts = true;
    CMangaCompositor compositor;
    compositor.SetDocument(&doc);
    compositor.Composite(image, options, 0, 0, -1);
    EXPECT_TRUE(
        image.FlattenOnCheckerOffset(settings.checkerColor1, settings.checkerColor2, settings.checkerCell, 0, 0));
    return image;
}

// A document whose layers hold, at full size, reduced level n of the
// source's layers (1-bit layers become 8-bit layers of their coverage), with
// the offsets divided alike: what the display composes at level n.
inline void BuildLevelDocument(CMangaDocument& out, CMangaDocument& src, int n)
{
    const int w = LevelSide(src.width, n);
    const int h = LevelSide(src.height, n);
    std::vector<TLayerPlan> tree;
    for (int i = 0; i < src.LayerCount(); ++i) {
        const CMangaLayer& s = *src.GetLayer(i);
        tree.push_back({s.kind == kLayer1bpp ? kLayer8bpp : s.kind, s.id, s.parentId});
    }
    BuildLayers(out, tree, w, h);
    for (int i = 0; i < src.LayerCount(); ++i) {
        CMangaLayer& s = *src.GetLayer(i);
        CMangaLayer& d = *out.GetLayer(i);
        d.mode = s.mode;
        d.alpha = s.alpha;
        d.color = s.color;
        d.clipping = s.clipping;
        d.masking = s.masking;
        d.maskingType = s.maskingType;
        d.ofsx = s.ofsx >> n;
        d.ofsy = s.ofsy >> n;
        switch (s.kind) {
        case kLayer32bpp:
            ASSERT_TRUE(d.store32.Assign(*s.levels32.levels[n - 1]));
            break;
        case kLayer8bpp:
            ASSERT_TRUE(d.store8.Assign(*s.levels8.levels[n - 1]));
            break;
        case kLayer1bpp:
            ASSERT_TRUE(d.store8.Assign(*s.levels1.levels[n - 1]));
            break;
        default:
            break;
        }
    }
}

} // namespace vorn::test
