// Cloud and Sand: the fill over a work rectangle, normalised from the back
// colour at its smallest noise value to the fore colour at its largest, the
// lattice scale from the rectangle, seeds, selections and rectangles beyond
// the layer.
#include "engine/compose/perlin_noise.h"
#include "engine/filter/random_noise.h"
#include "platform/random15.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vorn {
namespace random_noise_test {

using test::Pixels;

TFilterContext Rect(int x, int y, int w, int h)
{
    TFilterContext c;
    c.work = TRect(x, y, w, h);
    return c;
}

// The ramp index each pixel of a w x h rectangle gets: noise at the seed's
// offsets on a lattice of min(w, h, 512) pixels, stretched over 0..255.
std::vector<int> ExpectedIndices(int w, int h, const TNoiseParams& params)
{
    CRandom15 rng(static_cast<std::uint32_t>(params.seed));
    const int xo = rng.Next() % 255;
    const int yo = rng.Next() % 255;
    const int scale = std::min({w, h, 512});
    std::vector<float> v;
    for (int k = 0; k < h; ++k) {
        double x = xo;
        for (int j = 0; j < w; ++j, x += 1.0 / scale)
            v.push_back(static_cast<float>(
                PerlinFractal3(x, yo + static_cast<double>(k) / scale, 0.0, params.octaves, params.persistence, -1,
                               nullptr)));
    }
    const float lo = *std::min_element(v.begin(), v.end());
    const float hi = *std::max_element(v.begin(), v.end());
    const float range = hi > lo ? hi - lo : 1.0f;
    std::vector<int> out;
    for (float f : v)
        out.push_back(std::clamp(static_cast<int>((f - lo) / range * 255.5f), 0, 255));
    return out;
}

TEST(RandomNoise, FillsTheRampFromBackToForeOverTheRectangle)
{
    for (bool sand : {false, true}) {
        SCOPED_TRACE(sand ? "sand" : "cloud");
        TNoiseParams params;
        params.seed = 12345;
        if (sand)
            params.SetKind8();
        else
            params.SetKind6();
        TiledImage8 layer;
        ASSERT_TRUE(layer.Resize(200, 100));
        ASSERT_TRUE(RandomNoise8(Rect(30, 20, 100, 40), layer, 250, 10, params));
        const std::vector<int> index = ExpectedIndices(100, 40, params);
        std::set<int> seen;
        for (int k = 0; k < 40; ++k)
            for (int j = 0; j < 100; ++j) {
                const int i = index[static_cast<std::size_t>(k * 100 + j)];
                ASSERT_EQ(layer.GetPixel(30 + j, 20 + k), NoiseRampValue(10, 250, i)) << j << "," << k;
                seen.insert(i);
            }
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 255);
        EXPECT_EQ(layer.GetPixel(29, 20), 0);
        EXPECT_EQ(layer.GetPixel(130, 59), 0);
    }
}

TEST(RandomNoise, ColoursSeedsAndKinds)
{
    TNoiseParams cloud;
    cloud.seed = 77;
    TiledImage32 a;
    ASSERT_TRUE(a.Resize(64, 48));
    ASSERT_TRUE(RandomNoise32(Rect(0, 0, 64, 48), a, 0xff0000ffu, 0xffffff00u, cloud));
    std::set<TBpp32> colours;
    for (TBpp32 p : Pixels(a))
        colours.insert(p);
    EXPECT_TRUE(colours.count(0xff0000ffu));
    EXPECT_TRUE(colours.count(0xffffff00u));
    EXPECT_GT(colours.size(), 50u);

    TiledImage32 b;
    ASSERT_TRUE(b.Resize(64, 48));
    ASSERT_TRUE(RandomNoise32(Rect(0, 0, 64, 48), b, 0xff0000ffu, 0xffffff00u, cloud));
    EXPECT_EQ(Pixels(a), Pixels(b));

    TNoiseParams sand = cloud;
    sand.SetKind8();
    EXPECT_EQ(sand.seed, 77);
    ASSERT_TRUE(RandomNoise32(Rect(0, 0, 64, 48), b, 0xff0000ffu, 0xffffff00u, sand));
    EXPECT_NE(Pixels(a), Pixels(b));

    // Equal colours fill one colour.
    ASSERT_TRUE(RandomNoise32(Rect(0, 0, 64, 48), b, 0xff336699u, 0xff336699u, cloud));
    for (TBpp32 p : Pixels(b))
        ASSERT_EQ(p, 0xff336699u);

    // An empty rectangle does nothing.
    EXPECT_FALSE(RandomNoise32(Rect(5, 5, 0, 10), b, 0xff000000u, 0xffffffffu, cloud));
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(8, 8));
    EXPECT_FALSE(RandomNoise8(Rect(5, 5, 10, 0), grey, 255, 0, cloud));
    EXPECT_FALSE(grey.HasTiles());
}

TEST(RandomNoise, SelectionBlendsAndOutsideTheLayerIsSkipped)
{
    TNoiseParams params;
    params.seed = 5;
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(40, 40));
    layer.Fill(0xff808080u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(60, 60));
    mask.FillRect(10, 10, 10, 10, 128);
    mask.FillRect(30, 10, 10, 10, 255);
    TFilterContext c = Rect(0, 0, 40, 40);
    c.mask = &mask;
    c.offsetX = 5;
    c.offsetY = 5;
    ASSERT_TRUE(RandomNoise32(c, layer, 0xffffffffu, 0xffffffffu, params));
    // Mask 0: unchanged; 255: the colour; 128: about half way.
    EXPECT_EQ(layer.GetPixel(0, 0), 0xff808080u);
    EXPECT_EQ(layer.GetPixel(26, 6), 0xffffffffu);
    const int half = static_cast<int>(layer.GetPixel(6, 6) & 0xffu);
    EXPECT_NEAR(half, (128 + 255) / 2, 2);

    // A rectangle reaching past the layer fills only the part inside.
    TiledImage8 ink;
    ASSERT_TRUE(ink.Resize(50, 50));
    ASSERT_TRUE(RandomNoise8(Rect(30, -10, 60, 40), ink, 200, 200, params));
    EXPECT_EQ(ink.GetPixel(30, 0), 200);
    EXPECT_EQ(ink.GetPixel(49, 29), 200);
    EXPECT_EQ(ink.GetPixel(29, 0), 0);
    EXPECT_EQ(ink.GetPixel(30, 30), 0);
}

} // namespace random_noise_test
} // namespace vorn
