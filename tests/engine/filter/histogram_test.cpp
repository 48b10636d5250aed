/*
 * Checks channel counting on flat and tiled images, the drawing of the counted bins, and the curve
 * that maps a value to a slider position and back. The counting calls add to the bins handed in,
 * so a fresh count needs zeroed arrays. The drawing cases fill the bins by hand, which makes the
 * bar heights predictable.
 */
#include "engine/filter/histogram.h"

#include "engine/filter/slider_curve.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <gtest/gtest.h>

namespace vorn {
namespace histogram_test {

TEST(FilterHistogram, CountsOpaqueChannelsAndAccumulates)
{
    CImage32 image(4, 1);
    image.Fill(0x00ffffffu);
    image.SetPixel(0, 0, 0xff0a141eu);
    THistogramBins all = {};
    THistogramBins r = {};
    THistogramBins g = {};
    THistogramBins b = {};
    Histogram32(all, image);
    HistogramRgb32(r, g, b, image);
    // The three pixels left at alpha 0 are not counted although their colour is white, so only 10,
    // 20 and 30 gain one entry each.
    EXPECT_EQ(all[10] + all[20] + all[30], 3u);
    EXPECT_EQ(all[255], 0u);
    EXPECT_EQ(r[10], 1u);
    EXPECT_EQ(g[20], 1u);
    EXPECT_EQ(b[30], 1u);
    Histogram32(all, image);
    EXPECT_EQ(all[10], 2u);

    CImage8 grey(3, 2);
    grey.Fill(7);
    THistogramBins bins = {};
    Histogram8(bins, grey);
    EXPECT_EQ(bins[7], 6u);
}

TEST(FilterHistogram, TiledFormsCountFillsOverTheStoreSize)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(300, 200));
    store.Fill(0xff808080u);
    store.SetPixel(0, 0, 0x00000000u);
    THistogramBins all = {};
    HistogramTiled32(all, store);
    // The one transparent pixel drops out: 3 * (60000 - 1) = 179997. The parts of edge tiles
    // beyond 300 x 200 must not count.
    EXPECT_EQ(all[128], 3u * (300 * 200 - 1));
    THistogramBins r = {};
    THistogramBins g = {};
    THistogramBins b = {};
    HistogramRgbTiled32(r, g, b, store);
    EXPECT_EQ(g[128], 300u * 200 - 1);

    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(130, 3));
    grey.SetPixel(129, 2, 9);
    THistogramBins bins = {};
    HistogramTiled8(bins, grey);
    // 130 * 3 = 390 pixels, less the one set to 9.
    EXPECT_EQ(bins[0], 389u);
    EXPECT_EQ(bins[9], 1u);
}

TEST(FilterHistogram, Drawing)
{
    THistogramBins zero = {};
    CImage32 target(256, 40);
    DrawHistogram(zero, zero, zero, target, 1.0, 10, 200);
    EXPECT_EQ(target.GetPixel(100, 20), 0xff404040u);
    EXPECT_NE(target.GetPixel(5, 20), 0xff404040u);  // shaded
    EXPECT_EQ(target.GetPixel(5, 20), target.GetPixel(250, 0));

    THistogramBins red = {};
    red[128] = 50;
    red[129] = 25;
    DrawHistogram(red, zero, zero, target, 1.0, 0, 255);
    EXPECT_NE(target.GetPixel(128, 0), 0xff404040u);  // the largest bin reaches the top row
    // With 50 as the peak over 40 rows, 25 fills 20 rows, 20 to 39, so row 19 is still background.
    EXPECT_EQ(target.GetPixel(129, 19), 0xff404040u);
    EXPECT_NE(target.GetPixel(129, 20), 0xff404040u);

    DrawHistogramSingle(red, target, 1.0, 0xff000000u, 0, 255);
    EXPECT_EQ(target.GetPixel(128, 0), 0xff000000u);
    EXPECT_EQ(target.GetPixel(10, 20), 0xffffffffu);
}

TEST(FilterSliderCurve, LensBlurScale)
{
    TSliderCurve curve;
    EXPECT_EQ(curve.Unmap(26, 200), 26);
    EXPECT_EQ(curve.Map(4, 200), 4);
    for (auto [p, v] : {std::pair{0.0, 1.0}, {0.4, 10.0}, {0.6, 50.0}, {0.85, 100.0}, {1.0, 300.0}})
        curve.AddPoint(p, v);
    EXPECT_DOUBLE_EQ(curve.Unmap(0, 200), 1.0);
    EXPECT_DOUBLE_EQ(curve.Unmap(80, 200), 10.0);
    EXPECT_DOUBLE_EQ(curve.Unmap(200, 200), 300.0);
    // 26 / 200 = 0.13 is 0.325 of the way to 0.4, so the value is 1 + 0.325 * 9 = 3.925.
    EXPECT_NEAR(curve.Unmap(26, 200), 3.925, 1e-12);
    EXPECT_NEAR(curve.Map(4, 200), 26.6667, 1e-4);
    EXPECT_DOUBLE_EQ(curve.Map(1000, 200), 200.0);
    EXPECT_DOUBLE_EQ(curve.Map(0.5, 200), 0.0);
    // Round trip through every segment.
    for (double v : {1.5, 12.0, 75.0, 250.0})
        EXPECT_NEAR(curve.Unmap(curve.Map(v, 200), 200), v, 1e-9);
    // Equal neighbouring values do not divide by zero.
    TSliderCurve flat;
    flat.AddPoint(0.0, 1.0);
    flat.AddPoint(0.5, 5.0);
    flat.AddPoint(0.7, 5.0);
    flat.AddPoint(1.0, 9.0);
    // Both 0.5 and 0.7 carry the value 5; the later position wins, 0.7 * 100.
    EXPECT_DOUBLE_EQ(flat.Map(5.0, 100), 70.0);
    curve.Clear();
    EXPECT_EQ(curve.Unmap(3, 7), 3);
}

}  // namespace histogram_test
} // namespace vorn
