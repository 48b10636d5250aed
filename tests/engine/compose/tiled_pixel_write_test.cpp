/*
 * Checks the single-pixel writers for plain and tiled images against integer arithmetic, a direct
 * BlendPixel, or the tile store's own state. The plain writers run from a table, each into one
 * image while BlendPixel makes the expected one. The tiled tests read pixels back with GetPixel
 * and ask FindTile whether a write made a tile, since a write that changes nothing must leave its
 * tile absent. Later steps in a tiled test build on the store left by earlier ones, so their order
 * matters.
 */
#include "engine/compose/tiled_pixel_write.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

namespace vorn {
namespace tiled_pixel_write_test {

TEST(PixelWrite_Products, Mul255IsTheFlooredQuotientForAllBytes)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            // ASSERT ends the test at the first bad pair, so a broken product does not print up to
            // 65,536 failures.
            ASSERT_EQ(Mul255(a, b), a * b / 255) << a << "," << b;
            // a * 255 / 255 is a as well, so both functions are held to the same value for every
            // pair.
            ASSERT_EQ(Scale255(a, b), b == 255 ? a : a * b / 255);
        }
}

// Each plain writer against the one BlendPixel it stands for.
TEST(PixelWrite_Plain, WritersBlendThePenOrSourceColourAtTheirOpacity)
{
    TMapPen pen;
    // The pen's alpha 0x7f appears in no expected colour: coverage 90 replaces it with 0x5a, and a
    // bit with 0xff or 0x00.
    pen.colour = 0x7f336699u;
    pen.opacity = 200;
    // The bit writers look at the lowest bit only, so 3 sets and 2 clears. AA coverage scales the
    // pen opacity, 100 * 200 / 255 = 78, except for bits, which need at least 128.
    struct Case {
        const char* name;
        void (*write)(CImage32&, const TMapPen&);
        TBpp32 colour;
        int opacity;  // -1: nothing is written
    } const cases[] = {
        {"PlotPixel32", [](CImage32& d, const TMapPen& p) { PlotPixel32(d, 1, 1, 0xc0102030u, p); }, 0xc0102030u, 200},
        {"PlotCoverage32", [](CImage32& d, const TMapPen& p) { PlotCoverage32(d, 1, 1, 90, p); }, 0x5a336699u, 200},
        {"PlotBit32 set", [](CImage32& d, const TMapPen& p) { PlotBit32(d, 1, 1, 3, p); }, 0xff336699u, 200},
        {"PlotBit32 clear", [](CImage32& d, const TMapPen& p) { PlotBit32(d, 1, 1, 2, p); }, 0x00336699u, 200},
        {"PlotPixel32AA", [](CImage32& d, const TMapPen& p) { PlotPixel32AA(d, 1, 1, 0xc0102030u, 100, p); },
         0xc0102030u, 100 * 200 / 255},
        {"PlotCoverage32AA", [](CImage32& d, const TMapPen& p) { PlotCoverage32AA(d, 1, 1, 90, 100, p); },
         0x5a336699u, 100 * 200 / 255},
        {"PlotBit32AA 127", [](CImage32& d, const TMapPen& p) { PlotBit32AA(d, 1, 1, 1, 127, p); }, 0, -1},
        {"PlotBit32AA 128", [](CImage32& d, const TMapPen& p) { PlotBit32AA(d, 1, 1, 1, 128, p); }, 0xff336699u,
         128 * 200 / 255},
    };
    for (const Case& c : cases) {
        CImage32 got(3, 3);
        CImage32 want(3, 3);
        // A half-transparent ground lets a wrong colour or a wrong opacity show in the result.
        got.Fill(0x80a0a0a0u);
        want.Fill(0x80a0a0a0u);
        c.write(got, pen);
        if (c.opacity >= 0)
            want.BlendPixel(1, 1, c.colour, static_cast<std::uint8_t>(c.opacity));
        EXPECT_TRUE(got.Equals(want)) << c.name;
        // Outside the image nothing happens.
        CImage32 edge(1, 1);
        edge.Fill(0);
        c.write(edge, pen);
        EXPECT_EQ(edge.GetPixel(0, 0), 0u) << c.name;
    }
}

TEST(PixelWrite_Tiled8, CoverageAccumulatesTowardFullAndFullTilesStayAbsent)
{
    TiledImage8 store;
    ASSERT_TRUE(store.Resize(300, 200));
    TMapPen pen;
    // Pixel 130 lies in tile column 1, already full, so more coverage cannot change it.
    store.SetTileFill(1, 0, 255);
    BlendPixelTiled8(store, 130, 5, 128, pen);
    EXPECT_EQ(store.FindTile(1, 0), nullptr);
    EXPECT_EQ(store.GetPixel(130, 5), 255);

    BlendPixelTiled8(store, 5, 6, 128, pen);
    ASSERT_NE(store.FindTile(0, 0), nullptr);
    EXPECT_EQ(store.GetPixel(5, 6), 128);
    BlendPixelTiled8(store, 5, 6, 128, pen);
    // 128 over 128 gives 48896 / 255 = 191, short of full.
    EXPECT_EQ(store.GetPixel(5, 6), (255 * 128 + 128 * 127) / 255);

    // The AA form scales by the pen opacity, then by the coverage.
    pen.opacity = 200;
    // 255 scaled by 200 is 200, then by 51 is 40.
    BlendPixelTiled8AA(store, 7, 7, 255, 51, pen);
    EXPECT_EQ(store.GetPixel(7, 7), 255 * Mul255(Mul255(255, 200), 51) / 255);
    // Outside the store nothing happens and no tile is made.
    BlendPixelTiled8(store, 300, 5, 255, pen);
    BlendPixelTiled8(store, -1, 5, 255, pen);
    // Column 2 does exist, holding x 256 to 299, so the limit tested is the image width, not the
    // tile grid.
    EXPECT_EQ(store.FindTile(2, 0), nullptr);
}

TEST(PixelWrite_Tiled32, TilesAreMadeOnlyForColoursThatDifferFromTheFill)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(256, 256));
    store.SetTileFill(1, 1, 0xff00ff00u);
    TMapPen pen;
    pen.opacity = 7;
    BlendPixelTiled32(store, 200, 200, 0xff00ff00u, pen);
    BlendPixelTiled32AA(store, 201, 200, 0xff00ff00u, 255, pen);
    EXPECT_EQ(store.FindTile(1, 1), nullptr);

    pen.opacity = 255;
    BlendPixelTiled32(store, 3, 4, 0xff112233u, pen);
    ASSERT_NE(store.FindTile(0, 0), nullptr);
    EXPECT_EQ(store.GetPixel(3, 4), 0xff112233u);
    BlendPixelTiled32AA(store, 3, 5, 0xff112233u, 128, pen);
    CImage32 want(1, 1);
    want.Fill(0);
    want.BlendPixel(0, 0, 0xff112233u, 128);
    EXPECT_EQ(store.GetPixel(3, 5), want.GetPixel(0, 0));
    BlendPixelTiled32(store, 256, 0, 0xffffffffu, pen);
    // Clamping x to 255 would have made this tile.
    EXPECT_EQ(store.FindTile(1, 0), nullptr);
}

TEST(PixelWrite_Tiled1, BitsAreSetNeverCleared)
{
    TiledImage1 store;
    ASSERT_TRUE(store.Resize(256, 128));
    SetPixelTiled1(store, 4, 4, 0);
    EXPECT_EQ(store.FindTile(0, 0), nullptr);
    SetPixelTiled1(store, 4, 4, 1);
    EXPECT_EQ(store.GetPixel(4, 4), 1);
    SetPixelTiled1(store, 4, 4, 0);
    EXPECT_EQ(store.GetPixel(4, 4), 1);
    // Coverage 127 leaves the bit alone and 128 sets it.
    SetPixelTiled1AA(store, 5, 4, 1, 127);
    EXPECT_EQ(store.GetPixel(5, 4), 0);
    SetPixelTiled1AA(store, 5, 4, 1, 128);
    EXPECT_EQ(store.GetPixel(5, 4), 1);
    store.SetTileFill(1, 0, 1);
    SetPixelTiled1(store, 130, 4, 1);
    EXPECT_EQ(store.FindTile(1, 0), nullptr);
}

}  // namespace tiled_pixel_write_test
} // namespace vorn
