/*
 * Checks the conversion of layers between 1, 8 and 32 bits per pixel, by hand-picked pixels and by
 * comparison with a plain pixel loop. The 1 and 8 bit stores hold coverage, where a high value
 * means ink, and the 32 bit store holds colour with alpha, so conversions between the two turn
 * darkness into coverage or coverage into alpha. A conversion replaces the layer's store and kind,
 * so expected results that depend on the source are worked out beforehand. Further tests cover
 * layers without a conversion rule, text layers, operations on the whole active layer and the
 * promotion of kinds.
 */
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/same_store.h"

#include "engine/blend/blend_kernels.h"
#include "engine/support/pixel_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace vorn {
namespace layer_depth_test {

using test::BuildLayers;
using test::StoreDifferences;

TEST(LayerDepth, ThresholdsSwitchAt127And128)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer32bpp, 1}}, 200, 140);
    CMangaLayer* eight = doc.GetLayer(0);
    eight->store8.SetPixel(1, 1, 127);
    eight->store8.SetPixel(2, 1, 128);
    // A pixel near the far corner, in another tile than the first two, shows that the conversion
    // goes beyond the first tile.
    eight->store8.SetPixel(150, 130, 255);
    EXPECT_TRUE(doc.ConvertLayerTo1bpp(eight, nullptr));
    EXPECT_EQ(eight->kind, kLayer1bpp);
    EXPECT_EQ(eight->store1.GetPixel(1, 1), 0);
    EXPECT_EQ(eight->store1.GetPixel(2, 1), 1);
    EXPECT_EQ(eight->store1.GetPixel(150, 130), 1);
    EXPECT_FALSE(eight->store8.HasTiles());
    // The lock count has to be back at zero once the conversion returns.
    EXPECT_EQ(doc.documentLock, 0);

    // Here the test is on light, not coverage, so the sides swap: luminance 127 gives a bit and
    // 128 gives none, whereas the 8 bit value 127 gives none and 128 gives one.
    CMangaLayer* colour = doc.GetLayer(1);
    colour->store32.SetPixel(1, 1, 0xff7f7f7fu);  // luminance 127
    colour->store32.SetPixel(2, 1, 0xff808080u);  // luminance 128
    // The colour bits are black, but alpha is 0; judged by luminance without alpha, this clear
    // pixel would become a bit.
    colour->store32.SetPixel(3, 1, 0x00000000u);
    colour->store32.SetPixel(4, 1, 0x01000000u);  // nearly clear black over white stays light
    colour->store32.SetPixel(5, 1, 0x80000000u);  // half black over white: 127
    EXPECT_TRUE(doc.ConvertLayerTo1bpp(colour, nullptr));
    EXPECT_EQ(colour->store1.GetPixel(1, 1), 1);
    EXPECT_EQ(colour->store1.GetPixel(2, 1), 0);
    EXPECT_EQ(colour->store1.GetPixel(3, 1), 0);
    EXPECT_EQ(colour->store1.GetPixel(4, 1), 0);
    EXPECT_EQ(colour->store1.GetPixel(5, 1), 1);
    // The active layer's backup holds the new store.
    EXPECT_EQ(doc.Backup1().GetPixel(1, 1), 1);
    EXPECT_FALSE(doc.Backup32().HasTiles());
}

TEST(LayerDepth, ThirtyTwoToEightUsesDarknessTimesAlpha)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 64, 64);
    CMangaLayer* layer = doc.ActiveLayer();
    // The expected value is (255 - luminance) * alpha / 255. White has no darkness, so it gives 0
    // at full or partial alpha; black at alpha 128 gives 128; opaque grey 128 gives 255 - 128 =
    // 127.
    layer->store32.SetPixel(0, 0, 0xffffffffu);
    layer->store32.SetPixel(1, 0, 0x40ffffffu);
    layer->store32.SetPixel(2, 0, 0xff000000u);
    layer->store32.SetPixel(3, 0, 0x80000000u);
    layer->store32.SetPixel(4, 0, 0xff808080u);
    EXPECT_TRUE(doc.ConvertLayerTo8bpp(layer, false, nullptr));
    EXPECT_EQ(layer->store8.GetPixel(0, 0), 0);
    EXPECT_EQ(layer->store8.GetPixel(1, 0), 0);
    EXPECT_EQ(layer->store8.GetPixel(2, 0), 255);
    EXPECT_EQ(layer->store8.GetPixel(3, 0), 255 * 128 / 255);
    EXPECT_EQ(layer->store8.GetPixel(4, 0), 127);
}

TEST(LayerDepth, OneToEightWithColourGreyKeepsTheLook)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer1bpp, 0}}, 64, 64);
    CMangaLayer* layer = doc.ActiveLayer();
    // With the flag set to true, the colour's darkness moves into the coverage, 255 - 128 = 127,
    // and the layer colour becomes black. Black at coverage 127 over white shows 255 - 127 = 128,
    // the same grey as before.
    layer->color = 0xff808080u;
    layer->store1.SetPixel(3, 4, 1);
    EXPECT_TRUE(doc.ConvertLayerTo8bpp(layer, true, nullptr));
    EXPECT_EQ(layer->store8.GetPixel(3, 4), 127);
    EXPECT_EQ(layer->store8.GetPixel(4, 4), 0);
    EXPECT_EQ(layer->color, 0xff000000u);
}

TEST(LayerDepth, BlackLayersRoundTripThroughEveryDepth)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}}, 300, 200);
    CMangaLayer* layer = doc.ActiveLayer();
    for (int v = 0; v < 256; ++v)
        layer->store8.SetPixel(v, v % 200, static_cast<TBpp8>(v));
    // The fill covers rows 150 to 199, so it replaces the pixels painted for v = 150 to 199.
    // Values from 200 up wrap to rows 0 to 55 and survive, which is why the check below tests v %
    // 200 and not v.
    ASSERT_TRUE(layer->store8.FillRect(0, 150, 300, 50, 90));
    EXPECT_TRUE(doc.ConvertLayerTo32bpp(layer, nullptr));
    // Coverage 10 becomes alpha 0x0a over black. On the way back black has darkness 255, so the
    // coverage equals the alpha and no value is lost.
    EXPECT_EQ(layer->store32.GetPixel(10, 10), 0x0a000000u);
    EXPECT_TRUE(doc.ConvertLayerTo8bpp(layer, false, nullptr));
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(layer->store8.GetPixel(v, v % 200), v % 200 >= 150 ? 90 : v) << v;
    EXPECT_EQ(layer->store8.GetPixel(299, 199), 90);

    // 1bpp -> 8bpp -> 1bpp and 1bpp -> 32bpp -> 1bpp keep every bit.
    CMangaDocument bits(nullptr, nullptr);
    BuildLayers(bits, {{kLayer1bpp, 0}}, 260, 260);
    CMangaLayer* one = bits.ActiveLayer();
    for (int i = 0; i < 260; i += 3)
        one->store1.SetPixel(i, (i * 7) % 260, 1);
    // The four conversions run on one layer in a chain, so a bit lost in an early step also fails
    // the final scan. A set bit becomes 255 or opaque black, and both lie on the ink side of the
    // 128 threshold.
    ASSERT_TRUE(bits.ConvertLayerTo8bpp(one, false, nullptr));
    ASSERT_TRUE(bits.ConvertLayerTo1bpp(one, nullptr));
    ASSERT_TRUE(bits.ConvertLayerTo32bpp(one, nullptr));
    ASSERT_TRUE(bits.ConvertLayerTo1bpp(one, nullptr));
    // The whole canvas is scanned, so stray bits are found as well as missing ones. Columns
    // divisible by 3 hold one bit each, at row (x * 7) % 260; the others hold none.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 260; ++x)
            ASSERT_EQ(one->store1.GetPixel(x, y), (x % 3 == 0 && y == (x * 7) % 260) ? 1 : 0) << x << "," << y;
}

// Every conversion of a layer spanning many tile rows, against its rule
// applied as a plain loop over the pixels in row order into a fresh store
// and compacted: the same pixels and the same tiles. The source has random
// colours and alphas (zero among them), whole empty tiles and a tile held
// as a fill value.
struct TConversionCase {
    // Shown in failures and, with its spaces replaced, used as the name of the test instance.
    const char* what;
    std::uint32_t from;
    std::uint32_t to;
};

class LayerDepthRule : public ::testing::TestWithParam<TConversionCase> {};

// The size is no multiple of 128: 517 = 4 * 128 + 5 and 1153 = 9 * 128 + 1. The last tile column
// is 5 pixels wide and the last tile row one pixel high, so partial tiles are covered too.
constexpr int kRuleW = 517;
constexpr int kRuleH = 1153;

void PaintSource(CMangaLayer& layer, unsigned seed)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    for (int y = 0; y < kRuleH; ++y)
        for (int x = 0; x < kRuleW; ++x) {
            // Leaves whole 128 pixel blocks unpainted, such as (0, 0), (1, 2) and (3, 0), so the
            // source has positions without a tile.
            if ((x / 128 + y / 128) % 3 == 0)
                continue;
            const std::uint32_t r = rng();
            // About a quarter of the pixels become fully clear; random alpha alone would give zero
            // for only about one in 256.
            const TBpp32 p = (r & 3) == 0 ? 0 : r;
            if (layer.kind == kLayer32bpp)
                layer.store32.SetPixel(x, y, p);
            else if (layer.kind == kLayer8bpp)
                layer.store8.SetPixel(x, y, static_cast<TBpp8>(p >> 24));
            else
                layer.store1.SetPixel(x, y, static_cast<TBpp1>((p >> 24) & 1));
        }
    // Has to follow the painting: block (1, 3) is not among the skipped ones, since (1 + 3) % 3 =
    // 1, so pixels painted later would break up the uniform tile.
    if (layer.kind == kLayer32bpp)
        layer.store32.SetTileFill(1, 3, 0x80402010u);
    else if (layer.kind == kLayer8bpp)
        layer.store8.SetTileFill(1, 3, 200);
    else
        layer.store1.SetTileFill(1, 3, 1);
}

template <class TDst, class TSrc, class TRule>
void PlainConversion(TDst& dst, const TSrc& src, TRule rule)
{
    // The rule writes through its own capture, so that capture and dst must be the same store; dst
    // is used here for sizing and compacting.
    ASSERT_TRUE(dst.Resize(src.width, src.height));
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            rule(x, y, src.GetPixel(x, y));
    // Without compacting, tiles that came out uniform would stay as tiles here and differ in
    // layout from the converted store, even with equal pixels.
    dst.CompactAll();
}

TEST_P(LayerDepthRule, EqualsThePlainRuleInRowOrder)
{
    const TConversionCase& c = GetParam();
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{c.from, 0}}, kRuleW, kRuleH);
    CMangaLayer& layer = *doc.ActiveLayer();
    // An alpha below 255 and three different channels reveal a conversion that drops the layer's
    // alpha or mixes up its channels.
    layer.color = 0xc0336699u;
    PaintSource(layer, 11u + c.from + c.to);
    const TBpp32 color = layer.color;
    // The expected stores are filled before the conversion, while the layer still holds its source
    // pixels; afterwards the source store is gone.
    TiledImage32 want32;
    TiledImage8 want8;
    TiledImage1 want1;
    if (c.from == kLayer32bpp && c.to == kLayer8bpp)
        PlainConversion(want8, layer.store32, [&](int x, int y, TBpp32 p) {
            // Clear and white pixels are skipped because they add no ink. A pixel of luminance 55
            // and alpha 128 is mixed in as value 200 at strength 128.
            if ((p >> 24) != 0 && LuminanceOf(p) != 255)
                want8.MixPixel(x, y, static_cast<TBpp8>(255 - LuminanceOf(p)), static_cast<std::uint8_t>(p >> 24));
        });
    if (c.from == kLayer32bpp && c.to == kLayer1bpp)
        PlainConversion(want1, layer.store32, [&](int x, int y, TBpp32 p) {
            // The pixel is blended over white first, so alpha counts in the threshold: black at
            // alpha 128 ends at 127 and gives a bit, black at alpha 1 stays light and gives none.
            TBpp32 overWhite = 0xffffffffu;
            BlendNormal32(overWhite, p, 255);
            if ((p >> 24) != 0 && LuminanceOf(overWhite) < 128)
                want1.SetPixel(x, y, 1);
        });
    if (c.from == kLayer8bpp && c.to == kLayer32bpp)
        PlainConversion(want32, layer.store8, [&](int x, int y, TBpp8 v) {
            // The 8 bit value is the strength at which the layer colour is blended in, so the
            // colour's own alpha of 0xc0 lowers the result further.
            if (v != 0)
                want32.BlendPixel(x, y, color, v);
        });
    if (c.from == kLayer8bpp && c.to == kLayer1bpp)
        PlainConversion(want1, layer.store8, [&](int x, int y, TBpp8 v) { want1.SetPixel(x, y, v >= 128 ? 1 : 0); });
    if (c.from == kLayer1bpp && c.to == kLayer32bpp)
        PlainConversion(want32, layer.store1, [&](int x, int y, TBpp1 bit) {
            // A set bit takes the layer colour unchanged, alpha 0xc0 included; unlike the 8 bit
            // case, there is no strength to blend by.
            if (bit & 1)
                want32.SetPixel(x, y, color);
        });
    if (c.from == kLayer1bpp && c.to == kLayer8bpp)
        PlainConversion(want8, layer.store1, [&](int x, int y, TBpp1 bit) {
            // The colour is left out here: the conversion below is called with false, so a set bit
            // is full coverage whatever the layer colour is.
            if (bit & 1)
                want8.SetPixel(x, y, 255);
        });

    bool converted = false;
    if (c.to == kLayer32bpp)
        converted = doc.ConvertLayerTo32bpp(&layer, nullptr);
    else if (c.to == kLayer8bpp)
        converted = doc.ConvertLayerTo8bpp(&layer, false, nullptr);
    else
        converted = doc.ConvertLayerTo1bpp(&layer, nullptr);
    ASSERT_TRUE(converted);
    ASSERT_EQ(layer.kind, c.to);
    if (c.to == kLayer32bpp)
        EXPECT_EQ(StoreDifferences(layer.store32, want32), 0);
    else if (c.to == kLayer8bpp)
        EXPECT_EQ(StoreDifferences(layer.store8, want8), 0);
    else
        EXPECT_EQ(StoreDifferences(layer.store1, want1), 0);
}

INSTANTIATE_TEST_SUITE_P(Conversions, LayerDepthRule,
                         ::testing::Values(TConversionCase{"32 to 8", kLayer32bpp, kLayer8bpp},
                                           TConversionCase{"32 to 1", kLayer32bpp, kLayer1bpp},
                                           TConversionCase{"8 to 32", kLayer8bpp, kLayer32bpp},
                                           TConversionCase{"8 to 1", kLayer8bpp, kLayer1bpp},
                                           TConversionCase{"1 to 32", kLayer1bpp, kLayer32bpp},
                                           TConversionCase{"1 to 8", kLayer1bpp, kLayer8bpp}),
                         [](const ::testing::TestParamInfo<TConversionCase>& info) {
                             std::string name = info.param.what;
                             // GoogleTest wants letters, digits and underscores in a test name, so
                             // "32 to 8" becomes "32_to_8".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(LayerDepth, EmptyLayerConvertsToNoTilesAndSameKindDoesNothing)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer1bpp, 0}}, 500, 300);
    CMangaLayer* layer = doc.ActiveLayer();
    // False means that nothing was converted because the layer already has that kind; it does not
    // signal damage.
    EXPECT_FALSE(doc.ConvertLayerTo1bpp(layer, nullptr));
    EXPECT_TRUE(doc.ConvertLayerTo32bpp(layer, nullptr));
    EXPECT_EQ(layer->kind, kLayer32bpp);
    EXPECT_FALSE(layer->store32.HasTiles());
}

TEST(LayerDepth, KindsWithoutARuleKeepTheirKindAndContent)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerVector, 0}, {kLayerFolder, 1}, {kLayer8bpp, 2}}, 64, 64);
    CMangaLayer* vector = doc.GetLayer(0);
    vector->store32.SetPixel(1, 1, 0xff000000u);
    CMangaLayer* halftone = doc.GetLayer(2);
    halftone->halftoneType = 1;
    halftone->store8.SetPixel(1, 1, 200);
    // The vector layer and the folder have to pass through untouched, while the halftone layer
    // does convert. Its coverage 200 becomes alpha 0xc8 over black.
    doc.ConvertAllTo32bpp();
    EXPECT_EQ(vector->kind, kLayerVector);
    EXPECT_EQ(vector->store32.GetPixel(1, 1), 0xff000000u);
    EXPECT_EQ(doc.GetLayer(1)->kind, kLayerFolder);
    // Converted to 32 bits a halftone layer uses its coverage, not the dots.
    EXPECT_EQ(halftone->kind, kLayer32bpp);
    EXPECT_EQ(halftone->store32.GetPixel(1, 1), 0xc8000000u);

    // Back at 8 bits the halftone settings are still there, so 1 bit gives
    // the dots of the screen, built for the purpose.
    CMangaLayer* screened = doc.GetLayer(2);
    ASSERT_TRUE(doc.ConvertLayerTo8bpp(screened, false, nullptr));
    EXPECT_EQ(screened->store8.GetPixel(1, 1), 200);
    EXPECT_TRUE(doc.ConvertLayerTo1bpp(screened, nullptr));
    EXPECT_EQ(screened->kind, kLayer1bpp);
    CHalftoneScreen screen;
    screen.Build(1, screened->halftoneLine, doc.dpi);
    // A plain threshold would give 1 for coverage 200, so the expected bit is taken from a screen
    // built with the layer's own line setting and the document's dpi.
    EXPECT_EQ(screened->store1.GetPixel(1, 1), screen.GetDot(1, 1, 200));
}

TEST(LayerDepth, TextLayerIsPlacedOnTheCanvasAtItsOffset)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerText, 0}}, 200, 100);
    CMangaLayer* text = doc.ActiveLayer();
    // The text store is smaller than the canvas, so its pixel (0, 0) belongs at canvas position
    // (40, 10). Conversion yields a store of canvas width and leaves the offset field as it was.
    ASSERT_TRUE(text->store32.Resize(30, 20));
    text->store32.SetPixel(0, 0, 0xff0000ffu);
    text->tofsx = 40;
    text->tofsy = 10;
    EXPECT_TRUE(doc.ConvertLayerTo32bpp(text, nullptr));
    EXPECT_EQ(text->kind, kLayer32bpp);
    EXPECT_EQ(text->store32.width, 200);
    EXPECT_EQ(text->store32.GetPixel(40, 10), 0xff0000ffu);
    EXPECT_EQ(text->tofsx, 40);
}

TEST(LayerDepth, WholeLayerPixelOperations)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 200, 100);
    CMangaLayer* layer = doc.ActiveLayer();
    layer->store32.SetPixel(5, 5, 0xff000000u);
    // Flattening comes first because the next call needs opaque white to work on: empty pixels
    // turn white here, and that white is then turned into alpha 0.
    doc.FlattenActiveOverWhite(nullptr);
    EXPECT_EQ(layer->store32.GetPixel(5, 5) >> 24, 0xffu);
    EXPECT_EQ(layer->store32.GetPixel(150, 50), 0xffffffffu);
    // The backup has to follow the operation, or a later restore would bring back the layer as it
    // was before flattening.
    EXPECT_EQ(doc.Backup32().GetPixel(150, 50), 0xffffffffu);
    doc.ActiveDarknessToAlpha(0xff0000ffu, nullptr);
    EXPECT_EQ(layer->store32.GetPixel(150, 50) >> 24, 0u);
    EXPECT_EQ(layer->store32.GetPixel(5, 5) & 0x00ffffffu, 0x0000ffu);
    // The lower bound leaves room for rounding; black has to end nearly opaque, in the colour
    // passed in.
    EXPECT_GT(layer->store32.GetPixel(5, 5) >> 24, 0xf0u);
}

TEST(LayerDepth, PromotionDropsHalftonesWidensBitsAndKeepsVectorContent)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer1bpp, 1}, {kLayerVector, 2}, {kLayer32bpp, 3}}, 200, 150);
    CMangaLayer& screened = *doc.GetLayer(0);
    screened.SetHalftone(1, 60, 0, 10, true);
    screened.store8.FillRect(0, 0, 50, 50, 120);
    screened.RenderHalftoneAll();
    // Makes sure that dots exist before the promotion; otherwise the later check for an empty 1
    // bit store would pass without proving anything.
    ASSERT_TRUE(screened.store1.HasTiles());
    doc.GetLayer(1)->store1.SetPixel(7, 8, 1);
    doc.GetLayer(2)->store32.SetPixel(3, 3, 0xff00ff00u);
    doc.GetLayer(3)->store32.SetPixel(4, 4, 0xff0000ffu);

    // The 8 bit layer loses its halftone setting and rendered dots but keeps coverage 120, and the
    // 1 bit layer widens to 8 bits with 255 for a set bit. Unlike ConvertAllTo32bpp, this does not
    // take them to 32 bits.
    doc.PromoteLayerKinds();
    EXPECT_EQ(screened.halftoneType, 0);
    EXPECT_FALSE(screened.store1.HasTiles());
    EXPECT_EQ(screened.store8.GetPixel(10, 10), 120);
    EXPECT_EQ(doc.GetLayer(1)->kind, kLayer8bpp);
    EXPECT_EQ(doc.GetLayer(1)->store8.GetPixel(7, 8), 255);
    EXPECT_EQ(doc.GetLayer(2)->kind, kLayerVector);
    EXPECT_EQ(doc.GetLayer(2)->store32.GetPixel(3, 3), 0xff00ff00u);
    EXPECT_EQ(doc.GetLayer(3)->store32.GetPixel(4, 4), 0xff0000ffu);
}


}  // namespace layer_depth_test
} // namespace vorn
