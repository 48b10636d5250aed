/*
 * Checks the 256-entry tables that map one 8-bit value to another, and the filters that apply such
 * changes to 8-bit and 32-bit tiled layers. The table cases build a table and compare entries with
 * values worked out by hand, many of them chosen where truncation or a limit decides the result.
 * The layer cases describe the area in a context, with a selection or an offset where that
 * matters, run a filter and then read pixels, tile fills or the presence of tiles.
 */
#include "engine/filter/tone_tables.h"

#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace vorn {
namespace tone_tables_test {

TEST(FilterToneTables, DefaultLevelsAreNotTheIdentity)
{
    // Where the double nearest i / 255 lies below it, its exact product with
    // 255 truncates to i - 1.
    std::set<int> kept = {0};
    for (int i = 33; i <= 63; i += 2)
        kept.insert(i);
    // For k 16 this adds 66, 67 and 132 to 135; for k 31 it adds 126, 127 and 252 to 255.
    for (int k = 16; k <= 31; ++k) {
        kept.insert(4 * k + 2);
        kept.insert(4 * k + 3);
        for (int j = 4; j <= 7; ++j)
            kept.insert(8 * k + j);
    }
    // One zero, 16 odd values from 33 to 63, 32 values up to 127 and 64 above that make 113. A
    // smaller count would mean the groups overlap.
    ASSERT_EQ(kept.size(), 113u);
    TToneTable t;
    BuildLevelTable(t, TLevel());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[i], kept.count(i) ? i : i - 1) << i;
}

TEST(FilterToneTables, LevelPoints)
{
    TToneTable t;
    TLevel l;
    l.inBlack = 64;
    l.inWhite = 192;
    BuildLevelTable(t, l);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[64], 0);
    // (128 - 64) / (192 - 64) is 0.5, and 0.5 x 255 = 127.5 truncates to 127.
    EXPECT_EQ(t[128], 127);
    EXPECT_EQ(t[192], 255);
    EXPECT_EQ(t[255], 255);

    // An inverted output range falls.
    l = TLevel();
    l.outBlack = 255;
    l.outWhite = 0;
    BuildLevelTable(t, l);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[255], 0);

    // White point below the black point: every entry is outWhite.
    l = TLevel();
    l.inBlack = 200;
    l.inWhite = 100;
    l.outWhite = 180;
    BuildLevelTable(t, l);
    for (int i : {0, 150, 255})
        EXPECT_EQ(t[i], 180);
}

// The black point itself belongs to the dark side: 100 gives 20 and 101 gives 230. With only two
// possible outputs, the gamma of 2 has nothing in between to bend.
TEST(FilterToneTables, EqualInputPointsMakeAThresholdInsteadOfDividingByZero)
{
    TToneTable t;
    TLevel l;
    l.inBlack = 100;
    l.inWhite = 100;
    l.outBlack = 20;
    l.outWhite = 230;
    l.gamma = 2.0;
    BuildLevelTable(t, l);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[i], i <= 100 ? 20 : 230) << i;
    // A gamma that is not positive counts as 1 rather than reaching infinity.
    l = TLevel();
    l.gamma = -3.0;
    TToneTable reference;
    // The reference is the default level's table, not the identity, because default levels already
    // lower many entries by one.
    BuildLevelTable(reference, TLevel());
    BuildLevelTable(t, l);
    EXPECT_EQ(std::vector<int>(t, t + 256), std::vector<int>(reference, reference + 256));
}

TEST(FilterToneTables, PosterizeLevels)
{
    struct TCase {
        int n;
        int i;
        int entry;
    };
    // With n 4 the inputs split at 64, 128 and 192 and come out as 0, 85, 170 and 255. With n 28
    // the top step starts at 246 and gives 254, while input 255 still gives 255. The rows for 0
    // and -5 expect what n 1 gives: 255 stays 255 and a lower input becomes 0.
    const TCase cases[] = {
        {1, 0, 0},     {1, 254, 0},   {1, 255, 255}, {2, 127, 0},   {2, 128, 255}, {4, 63, 0},
        {4, 64, 85},   {4, 127, 85},  {4, 128, 170}, {4, 191, 170}, {4, 192, 255}, {28, 245, 245},
        {28, 246, 254}, {28, 254, 254}, {28, 255, 255}, {0, 255, 255}, {-5, 10, 0},
    };
    for (const TCase& c : cases) {
        TToneTable t;
        BuildPosterizeTable(t, c.n);
        EXPECT_EQ(t[c.i], c.entry) << "n " << c.n << " i " << c.i;
    }
    TToneTable identity;
    BuildPosterizeTable(identity, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[i], i);
}

TEST(FilterToneTables, SmallTables)
{
    TToneTable t;
    // The step is 0.5 x 255 truncated to 127. Inputs above 0 go up to the next multiple: 1 to 126
    // give 127, 127 to 253 give 254, and 254 would give 381, which is capped at 255.
    BuildOpacityPosterizeTable(t, 0.5);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 127);
    EXPECT_EQ(t[126], 127);
    EXPECT_EQ(t[127], 254);
    EXPECT_EQ(t[253], 254);
    EXPECT_EQ(t[254], 255);
    BuildOpacityPosterizeTable(t, 0.6);
    EXPECT_EQ(t[1], 152);  // step 152: 0.6 x 255 truncates below 153
    // 0.001 x 255 truncates to 0, but the step does not fall below 2, so 1 gives 2 and 2 gives 4.
    BuildOpacityPosterizeTable(t, 0.001);
    EXPECT_EQ(t[1], 2);
    EXPECT_EQ(t[2], 4);
    BuildOpacityPosterizeTable(t, 7.0);
    EXPECT_EQ(t[1], 255);

    // The marker value 9 shows that a power of zero or less returns without writing to the table.
    for (int i = 0; i < 256; ++i)
        t[i] = 9;
    BuildPowerTable(t, 0.0);
    BuildPowerTable(t, -2.0);
    EXPECT_EQ(t[0], 9);
    EXPECT_EQ(t[255], 9);
    BuildPowerTable(t, 1.0);
    EXPECT_EQ(t[128], 128);
    BuildPowerTable(t, 2.0);
    EXPECT_EQ(t[64], 128);  // sqrt(0.25) x 256

    BuildPercentTable(t, 150);
    EXPECT_EQ(t[100], 150);
    EXPECT_EQ(t[200], 255);
    BuildPercentTable(t, -50);
    EXPECT_EQ(t[2], 255);  // -1 stored as its low byte

    double curve[256];
    for (int i = 0; i < 256; ++i)
        curve[i] = 0.999 * i;
    // 1e300 does not fit an integer, so the entry is expected to be 0 instead of the result of an
    // undefined conversion. Ordinary values truncate: 0.999 x 100 = 99.9 gives 99.
    curve[5] = 1e300;
    BuildCurveTable(t, curve);
    EXPECT_EQ(t[100], 99);
    EXPECT_EQ(t[5], 0);
}

TEST(FilterToneTables, LuminanceChromaRoundTripOfRed)
{
    TToneTable identity;
    for (int i = 0; i < 256; ++i)
        identity[i] = static_cast<std::uint8_t>(i);
    TBpp32 p = 0xffff0000u;
    ApplyTableYcc(p, identity);
    // Even an identity table costs red one step, 255 to 254, because the trip through luminance
    // and chroma rounds.
    EXPECT_EQ(p, 0xfffe0000u);
    TBpp32 q = 0x80102030u;
    ApplyTableYccIf(q, 0x100, identity);  // low byte of the flag is 0
    EXPECT_EQ(q, 0x80102030u);
}

TEST(FilterToneTables, EightBitTablesMakeEmptyTilesAndCompactThem)
{
    TiledImage8 store;
    ASSERT_TRUE(store.Resize(300, 200));
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    Invert8(context, store);
    // A layer without tiles is inverted through its fill values alone, 0 to 255, and no tile is
    // allocated for it.
    EXPECT_FALSE(store.HasTiles());
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col)
            EXPECT_EQ(store.TileFill(col, row), 255);

    // These pixels lie in tiles (0, 0) and (1, 1), so tile (2, 0) remains a bare fill, which the
    // next filter must change from 255 to 200 without allocating it.
    store.SetPixel(3, 3, 17);
    store.SetPixel(200, 150, 0);
    HomogenizeAlpha8(context, store, 200);
    EXPECT_EQ(store.GetPixel(3, 3), 200);
    EXPECT_EQ(store.GetPixel(200, 150), 0);
    EXPECT_EQ(store.FindTile(2, 0), nullptr);
    EXPECT_EQ(store.TileFill(2, 0), 200);
}

TEST(FilterToneTables, TransparentAndPartialPixelsUnderAMask)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(20, 10));
    store.SetPixel(1, 1, 0x00102030u);  // transparent, colour bits
    store.SetPixel(2, 1, 0x80000000u);  // half-transparent black
    TFilterContext context;
    context.work = TRect(0, 0, 20, 10);
    TiledImage32 plain;
    ASSERT_TRUE(plain.Assign(store));
    Invert32(context, plain);
    // Without a mask the colour bits are inverted even at alpha 0: 0x10, 0x20 and 0x30 become
    // 0xef, 0xdf and 0xcf.
    EXPECT_EQ(plain.GetPixel(1, 1), 0x00efdfcfu);
    EXPECT_EQ(plain.GetPixel(2, 1), 0x80ffffffu);

    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(20, 10));
    mask.Fill(255);
    ASSERT_NE(mask.GetTile(0, 0), nullptr);
    context.mask = &mask;
    Invert32(context, store);
    // With a mask, even one at 255 everywhere, the change is weighted by the pixel's own alpha, so
    // a fully transparent pixel keeps its colour bits.
    EXPECT_EQ(store.GetPixel(1, 1), 0x00102030u);
    EXPECT_EQ(store.GetPixel(2, 1), 0x80808080u);  // half-way: 255 x 128 / 255
}

// The offset only places a selection; without one, a moved layer must not
// take the partial change the masked form gives translucent pixels.
TEST(FilterToneTables, AnOffsetWithoutASelectionChangesNothingOfTheResult)
{
    TiledImage32 colour;
    TiledImage8 grey;
    ASSERT_TRUE(colour.Resize(300, 140));
    ASSERT_TRUE(grey.Resize(300, 140));
    for (int y = 0; y < 140; y += 3)
        for (int x = 0; x < 300; x += 7) {
            // The top byte is x modulo 256, so the pattern covers many alphas, and translucent
            // pixels are where the masked and unmasked forms differ.
            colour.SetPixel(x, y, static_cast<TBpp32>((x * 0x01000000u) ^ (y * 0x00010305u)));
            grey.SetPixel(x, y, static_cast<TBpp8>(x + y));
        }
    const struct {
        const char* name;
        void (*apply32)(const TFilterContext&, TiledImage32&);
        void (*apply8)(const TFilterContext&, TiledImage8&);
    } cases[] = {
        {"invert", [](const TFilterContext& c, TiledImage32& s) { Invert32(c, s); },
         [](const TFilterContext& c, TiledImage8& s) { Invert8(c, s); }},
        {"posterize", [](const TFilterContext& c, TiledImage32& s) { Posterize32(c, s, 4); },
         [](const TFilterContext& c, TiledImage8& s) { HomogenizeAlpha8(c, s, 90); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        TFilterContext atOrigin;
        atOrigin.work = TRect(0, 0, 300, 140);
        TFilterContext moved = atOrigin;
        // Only the offset differs between the two contexts; the mask stays unset in both.
        moved.offsetX = -37;
        moved.offsetY = 12;
        TiledImage32 colourAtOrigin, colourMoved;
        TiledImage8 greyAtOrigin, greyMoved;
        ASSERT_TRUE(colourAtOrigin.Assign(colour) && colourMoved.Assign(colour));
        ASSERT_TRUE(greyAtOrigin.Assign(grey) && greyMoved.Assign(grey));
        each.apply32(atOrigin, colourAtOrigin);
        each.apply32(moved, colourMoved);
        each.apply8(atOrigin, greyAtOrigin);
        each.apply8(moved, greyMoved);
        // Differences are counted and checked once, so a failure prints one total instead of a
        // line for each pixel.
        int colourDiffer = 0, greyDiffer = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 300; ++x) {
                colourDiffer += colourAtOrigin.GetPixel(x, y) != colourMoved.GetPixel(x, y);
                greyDiffer += greyAtOrigin.GetPixel(x, y) != greyMoved.GetPixel(x, y);
            }
        EXPECT_EQ(colourDiffer, 0);
        EXPECT_EQ(greyDiffer, 0);
        // Pixel (7, 3) is one the loops above wrote. Without this check, two filters that did
        // nothing would also agree.
        EXPECT_NE(colourAtOrigin.GetPixel(7, 3), colour.GetPixel(7, 3)) << "the filter changed nothing";
    }
}

}  // namespace tone_tables_test
} // namespace vorn
