/*
 * Checks the watercolour edge from its number tables up to a rendered layer. The strength table
 * and the width profiles come first, then the spreading of a mask by a profile, then a layer whose
 * store is the input, edgeMask the band found along its border and edgeResult the recoloured
 * picture. The last test calls the tile function directly with a full mask, so only the colour
 * change counts. Settings take effect at the next RenderEdgeEffect call.
 */
#include "engine/blend/colour_models.h"
#include "engine/document/manga_layer.h"
#include "engine/document/watercolour_edge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace watercolour_edge_test {

TEST(WatercolourEdge, StrengthTableAndProfiles)
{
    // The curve is 255 * (i / 255)^2.5, cut down to a whole number: for 128 it gives 45.5, hence
    // 45. Rounding to nearest would fail here.
    const auto& e = EdgeStrengthTable();
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[255], 255);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(e[i], static_cast<int>(255.0 * std::pow(i / 255.0, 2.5))) << i;
    EXPECT_EQ(e[128], 45);
    const std::uint8_t four[] = {255, 255, 255, 170, 85};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(EdgeProfile(4)[i], four[i]);
    EXPECT_EQ(EdgeProfile(11), nullptr);
}

TEST(WatercolourEdge, SpreadIsTheSeparableProfileMaximum)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 300));
    // The pixel lies beside a corner of the 128-pixel tiles, so a spread of three crosses into the
    // neighbouring tiles both ways.
    mask.SetPixel(130, 127, 200);
    TiledImage8 plain;
    ASSERT_TRUE(plain.Assign(mask));
    SpreadEdgeMask8(mask, 3, true, nullptr);
    const int p[] = {255, 255, 170, 85};
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -5; dx <= 5; ++dx) {
            int expected = 0;
            if (std::abs(dx) <= 3 && std::abs(dy) <= 3) {
                // Each pass cuts its result to a whole number: for dx 2 and dy 3, 200 * 170 / 255
                // is 133, then 133 * 85 / 255 is 44. Doing both in one division could differ by
                // one.
                int c = p[std::abs(dx)] == 255 ? 200 : 200 * p[std::abs(dx)] / 255;
                c = p[std::abs(dy)] == 255 ? c : c * p[std::abs(dy)] / 255;
                expected = c;
            }
            ASSERT_EQ(mask.GetPixel(130 + dx, 127 + dy), expected) << dx << "," << dy;
        }
    }
    // Width 11 has no profile, so the mask must stay as it was.
    SpreadEdgeMask8(plain, 11, true, nullptr);
    EXPECT_EQ(plain.GetPixel(131, 127), 0);
}

TEST(WatercolourEdge, OpaqueSquareGetsABandAndKeepsItsInside)
{
    CMangaLayer layer;
    ASSERT_TRUE(layer.SetSize(200, 200));
    layer.ResizeEdgeImages();
    ASSERT_TRUE(layer.store32.FillRect(50, 50, 100, 100, 0xff3366ccu));
    layer.SetEdgeEffect(1);
    layer.SetEdgeWidth(1);
    layer.RenderEdgeEffect(nullptr);
    // Border pixels have a transparent neighbour: strength E[255] = 255.
    EXPECT_EQ(layer.edgeMask.GetPixel(50, 80), 255);
    EXPECT_EQ(layer.edgeMask.GetPixel(149, 80), 255);
    EXPECT_EQ(layer.edgeMask.GetPixel(51, 80), 0);
    EXPECT_EQ(layer.edgeMask.GetPixel(49, 80), 0);
    EXPECT_EQ(layer.edgeResult.GetPixel(100, 100), 0xff3366ccu);
    const TBpp32 border = layer.edgeResult.GetPixel(50, 80);
    EXPECT_NE(border, 0xff3366ccu);
    EXPECT_EQ(border >> 24, 0xffu);
    double h0, s0, v0, h1, s1, v1;
    ASSERT_TRUE(RgbToHsv(0xff3366ccu, h0, s0, v0));
    ASSERT_TRUE(RgbToHsv(border, h1, s1, v1));
    EXPECT_GT(s1, s0);
    EXPECT_LT(v1, v0);
    EXPECT_EQ(layer.GetLevel32(0), &layer.edgeResult);

    // A wider edge spreads inwards with the profile.
    layer.SetEdgeWidth(4);
    layer.RenderEdgeEffect(nullptr);
    // The band follows the profile 255, 255, 170, 85 counted from border pixel 50: 52 is two away
    // and gets 170, 54 is four away and gets nothing. It reaches pixel 49 outside the square too.
    EXPECT_EQ(layer.edgeMask.GetPixel(49, 80), 255);
    EXPECT_EQ(layer.edgeMask.GetPixel(51, 80), 255);
    EXPECT_EQ(layer.edgeMask.GetPixel(52, 80), 170);
    EXPECT_EQ(layer.edgeMask.GetPixel(53, 80), 85);
    EXPECT_EQ(layer.edgeMask.GetPixel(54, 80), 0);

    // A repaint of a rectangle equals the whole recomputation there.
    TiledImage32 whole;
    ASSERT_TRUE(whole.Assign(layer.edgeResult));
    // Wiping the result first proves that the partial render writes the pixels. The rectangle
    // covers the square's corner, with outside, band and inside.
    layer.edgeResult.FillRect(0, 0, 200, 200, 0);
    const TRect r(40, 40, 30, 30);
    layer.RenderEdgeEffect(&r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            ASSERT_EQ(layer.edgeResult.GetPixel(x, y), whole.GetPixel(x, y)) << x << "," << y;

    layer.SetEdgeEffect(0);
    layer.RenderEdgeEffect(nullptr);
    EXPECT_FALSE(layer.edgeResult.HasTiles());
}

TEST(WatercolourEdge, GreyIsOnlyDarkenedAndEffectThreeOnlySaturates)
{
    CImage8 maskTile;
    CImage32 tile;
    ASSERT_TRUE(maskTile.Resize(128, 128));
    ASSERT_TRUE(tile.Resize(128, 128));
    maskTile.Fill(255);
    tile.Fill(0xff808080u);
    ApplyWatercolorEdgeTile(maskTile, tile, 0, 0, TRect(0, 0, 128, 128), 1, 255);
    const TBpp32 grey = tile.GetPixel(3, 3);
    EXPECT_EQ(grey & 0xff, (grey >> 8) & 0xff);
    EXPECT_EQ(grey & 0xff, (grey >> 16) & 0xff);
    EXPECT_LT(grey & 0xff, 0x80u);

    tile.Fill(0xff3366ccu);
    ApplyWatercolorEdgeTile(maskTile, tile, 0, 0, TRect(0, 0, 128, 128), -1, 255);
    double h, s, v;
    // 0x3366cc starts at value 204 / 255 and saturation (204 - 51) / 204 = 0.75. The value may
    // move by one 8-bit step, while the saturation must rise above 0.95.
    ASSERT_TRUE(RgbToHsv(tile.GetPixel(0, 0), h, s, v));
    EXPECT_NEAR(v, 0xcc / 255.0, 1.0 / 255);
    EXPECT_GT(s, 0.75 + 0.2);
}

}  // namespace watercolour_edge_test
} // namespace vorn
