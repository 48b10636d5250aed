// Alpha edge strength on tiled images and inside tiles, channel histograms
// with the mean, and histogram bars.
#include "engine/filter/alpha_edge.h"
#include "engine/filter/image_statistics.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace image_statistics_test {

// A table whose entries tell their index apart: 1000 + i.
struct TIndexTable {
    int t[256];
    TIndexTable()
    {
        for (int i = 0; i < 256; ++i)
            t[i] = 1000 + i;
    }
};

// Only the alpha byte varies; the colour is fixed and not zero, so reading a wrong channel would
// give other strengths.
TBpp32 Alpha(int a)
{
    return static_cast<TBpp32>(a) << 24 | 0x00336699u;
}

TEST(AlphaEdgeStrength, NeighbourRulesAgreeInTilesAndOnTheStore)
{
    struct TCase {
        const char* name;
        int centre, left, right, up, down;
        int expected;
    };
    // The strength is table[|left - right| + |up - down|] with the index capped at 255. Left 200
    // and right 100 with equal up and down give index 100, so 1100; 254 + 1 gives exactly 255, and
    // 254 + 254 is cut to 255. A sum of 0 gives plain 0 and not table[0], which would be 1000, and
    // so does a transparent centre.
    const TCase cases[] = {
        {"uniform", 255, 255, 255, 255, 255, 0},
        {"transparent neighbour", 255, 0, 255, 254, 255, 1255},
        {"left 200 right 100", 180, 200, 100, 150, 150, 1100},
        {"transparent centre", 0, 10, 255, 0, 200, 0},
        {"above 255", 255, 1, 255, 1, 255, 1255},
        {"exactly 255", 255, 1, 255, 255, 254, 1255},
        {"254", 255, 1, 255, 255, 255, 1254},
    };
    const TIndexTable table;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImage32 tile(128, 128);
        tile.FillRect(0, 0, 128, 128, 0);
        TiledImage32 store;
        ASSERT_TRUE(store.Resize(300, 300));
        // At (10, 20) inside a tile, and across the tile border at (128, 50).
        const int spots[][2] = {{10, 20}, {128, 50}};
        for (const auto& s : spots) {
            store.SetPixel(s[0], s[1], Alpha(c.centre));
            // For the second spot this is x = 127, the last column of the tile to the left, so the
            // lookup has to cross into another tile.
            store.SetPixel(s[0] - 1, s[1], Alpha(c.left));
            store.SetPixel(s[0] + 1, s[1], Alpha(c.right));
            store.SetPixel(s[0], s[1] - 1, Alpha(c.up));
            store.SetPixel(s[0], s[1] + 1, Alpha(c.down));
            EXPECT_EQ(AlphaEdgeStrength(store, s[0], s[1], table.t), c.expected);
        }
        tile.SetPixel(10, 20, Alpha(c.centre));
        tile.SetPixel(9, 20, Alpha(c.left));
        tile.SetPixel(11, 20, Alpha(c.right));
        tile.SetPixel(10, 19, Alpha(c.up));
        tile.SetPixel(10, 21, Alpha(c.down));
        EXPECT_EQ(AlphaEdgeStrengthInTile(tile, 10, 20, table.t), c.expected);
    }
}

TEST(AlphaEdgeStrength, ImageBorderCountsAsTransparent)
{
    const TIndexTable table;
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(3, 3));
    // Alpha 200 tells two rules apart: at (0, 1) the plain step is |0 - 200| = 200, but a
    // transparent neighbour lifts the index to 255.
    store.Fill(Alpha(200));
    // h = 0 on the border still gives 0; any step there reads table[255].
    EXPECT_EQ(AlphaEdgeStrength(store, 0, 1, table.t), 1255);
    EXPECT_EQ(AlphaEdgeStrength(store, 1, 1, table.t), 0);
    TiledImage32 single;
    ASSERT_TRUE(single.Resize(1, 1));
    single.SetPixel(0, 0, Alpha(255));
    // All four neighbours lie outside and count as 0, so both differences are 0 although the
    // centre is opaque.
    EXPECT_EQ(AlphaEdgeStrength(single, 0, 0, table.t), 0);
    EXPECT_EQ(AlphaEdgeStrength(store, -1, 1, table.t), 0);
}

TEST(ImageStatistics, HistogramsCountEveryPixelAndAddToChannelCounts)
{
    CImage32 white(1, 1);
    white.SetPixel(0, 0, 0x00ffffffu);
    std::uint32_t combined[256];
    std::uint32_t red[256] = {};
    std::uint32_t green[256] = {};
    std::uint32_t blue[256] = {};
    // The 7s show that the call clears combined, whereas the channel arrays, zeroed once above,
    // keep adding up over both calls.
    std::fill(combined, combined + 256, 7u);
    double mean = -1;
    ImageHistograms32(white, combined, red, green, blue, mean);
    EXPECT_EQ(combined[255], 3u);
    EXPECT_EQ(combined[0], 0u);
    EXPECT_EQ(red[255], 1u);
    EXPECT_EQ(green[255], 1u);
    EXPECT_EQ(blue[255], 1u);
    EXPECT_DOUBLE_EQ(mean, 255.0);

    CImage32 two(2, 1);
    two.SetPixel(0, 0, 0xff0a1420u);  // 10, 20, 32
    two.SetPixel(1, 0, 0xff000003u);
    ImageHistograms32(two, combined, red, green, blue, mean);
    EXPECT_EQ(red[255], 1u);
    EXPECT_EQ(red[10], 1u);
    EXPECT_EQ(red[0], 1u);
    EXPECT_EQ(combined[0], 2u);
    EXPECT_EQ(combined[255], 0u);
    // 62 / 3 = 20.667 for the first pixel and 3 / 3 = 1 for the second average to about 10.833.
    EXPECT_NEAR(mean, ((10 + 20 + 32) / 3.0 + 1.0) / 2.0, 1e-12);
}

// Counts the pixels of a column that differ from opaque black, so the image must be filled with
// 0xff000000 before bars are drawn.
int BarHeight(const CImage32& image, int column)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        n += image.GetPixel(column, y) != 0xff000000u;
    return n;
}

TEST(ImageStatistics, BarsScaleByModeAndKeepAlpha)
{
    const std::uint32_t counts[] = {0, 10, 5};
    CImage32 image(3, 100);
    image.FillRect(0, 0, 3, 100, 0xff000000u);
    DrawHistogramBars(counts, 3, image, 0xffff0000u, 255, 1);
    EXPECT_EQ(BarHeight(image, 0), 0);
    // In mode 1 the largest count takes 80 of the 100 rows plus one, rows 19 to 99; half that
    // count takes 40 + 1.
    EXPECT_EQ(BarHeight(image, 1), 81);
    EXPECT_EQ(BarHeight(image, 2), 41);
    EXPECT_EQ(image.GetPixel(1, 99), 0xffff0000u);
    EXPECT_EQ(image.GetPixel(1, 18), 0xff000000u);

    // Mode 0: the mean count (5) reaches half the height.
    image.FillRect(0, 0, 3, 100, 0xff000000u);
    DrawHistogramBars(counts, 3, image, 0x80ff0000u, 255, 0);
    // 10 is twice the mean and would need 101 rows, so the bar is cut at the top of the image.
    EXPECT_EQ(BarHeight(image, 1), 100);
    EXPECT_EQ(BarHeight(image, 2), 51);
    // The bar colour has alpha 0x80, but the pixel keeps the alpha it had.
    EXPECT_EQ(image.GetPixel(2, 99) >> 24, 0xffu);

    // Nothing for zero counts, no bins or an unknown mode.
    const std::uint32_t zeros[] = {0, 0, 0};
    image.FillRect(0, 0, 3, 100, 0xff000000u);
    DrawHistogramBars(zeros, 3, image, 0xffff0000u, 255, 1);
    DrawHistogramBars(counts, 0, image, 0xffff0000u, 255, 1);
    DrawHistogramBars(counts, 3, image, 0xffff0000u, 255, 2);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(BarHeight(image, x), 0);
}

} // namespace image_statistics_test
} // namespace vorn
