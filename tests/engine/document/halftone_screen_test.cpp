/*
 * Checks halftone screens on their own and then as layers use them. Build turns a type, a ruling
 * and a resolution into a pattern cell for each level; neighbouring levels with equal cells form a
 * run, and GetDot mixes one run with the next by a Bayer value chosen per cell. The layer tests
 * render the 8-bit pixels into 1-bit dots and compare these with GetDot, then follow the dots
 * through entrenching, conversion, copying and a change of resolution. The last test does the same
 * for reduced levels.
 */
#include "engine/document/halftone_screen.h"

#include "engine/document/halftone_screen_render.h"
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace halftone_screen_test {

// The pixels of a 1-bit image read as 0 or 1, so their sum is the number of inked ones.
int SetCount(const CImage1& cell)
{
    int n = 0;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            n += cell.GetPixel(x, y);
    return n;
}

TEST(HalftoneScreen, BayerOrderIsTheRecursiveMatrix)
{
    const CHalftoneScreen screen;
    const int first[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    const int second[8] = {48, 16, 56, 24, 50, 18, 58, 26};
    const int last[8] = {63, 31, 55, 23, 61, 29, 53, 21};
    // Counts how often each value occurs. A count of exactly 1 for all 64 shows that the matrix is
    // a permutation of 0 to 63, also in the rows not spelled out above.
    std::vector<int> seen(64, 0);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(screen.bayer[0][x], first[x]);
        EXPECT_EQ(screen.bayer[1][x], second[x]);
        EXPECT_EQ(screen.bayer[7][x], last[x]);
        for (int y = 0; y < 8; ++y)
            ++seen[screen.bayer[y][x]];
    }
    EXPECT_EQ(seen, std::vector<int>(64, 1));
}

TEST(HalftoneScreen, LevelsZeroAndFullAreFixedForEveryTypeEvenUnbuilt)
{
    CHalftoneScreen screen;
    for (int type : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(type);
        // Type 0 is left unbuilt, so its pass covers a screen fresh from the constructor. The
        // later passes rebuild the same object, ending with the unknown type 9 that the checks
        // after the loop look at.
        if (type != 0)
            screen.Build(type, 60, 600);
        // Negative coordinates are included because a pattern origin or offset can take a lookup
        // left of or above zero.
        for (const int x : {0, 5, 77, -3})
            for (const int y : {0, 9, 130, -8}) {
                EXPECT_EQ(screen.GetDot(x, y, 0), 0);
                EXPECT_EQ(screen.GetDot(x, y, 255), 1);
            }
    }
    // An unknown type leaves blank 1 x 1 cells.
    EXPECT_EQ(screen.cellWidth, 1);
    EXPECT_EQ(screen.GetDot(3, 3, 100), 0);
}

TEST(HalftoneScreen, LineScreenCellsAndRunsFollowTheScanOrder)
{
    CHalftoneScreen x;
    x.Build(2, 60, 600);
    // 600 dots per inch over 60 lines per inch leave 10 pixels per line.
    ASSERT_EQ(x.cellWidth, 10);
    ASSERT_EQ(x.cellHeight, 10);
    EXPECT_EQ(SetCount(x.cells[1]), 1);
    EXPECT_EQ(x.cells[1].GetPixel(0, 0), 1);
    EXPECT_EQ(SetCount(x.cells[2]), 1);
    EXPECT_EQ(SetCount(x.cells[3]), 2);
    EXPECT_EQ(x.cells[3].GetPixel(1, 0), 1);
    EXPECT_EQ(x.runStart[2], 1);
    EXPECT_EQ(x.runNext[2], 3);
    // The fraction is the position inside the run in 64ths. Level 2 is one step into the run from
    // 1 up to 3, so 1 * 64 / 2 = 32. In the run 128 to 130 the steps are 64 / 3 = 21 and 128 / 3 =
    // 42.
    EXPECT_EQ(x.runFraction[2], 32);
    // 51 pixels: five whole rows and the first of the sixth.
    for (int level : {128, 129, 130}) {
        EXPECT_EQ(SetCount(x.cells[level]), 51) << level;
        EXPECT_EQ(x.cells[level].GetPixel(0, 5), 1);
        EXPECT_EQ(x.cells[level].GetPixel(1, 5), 0);
    }
    EXPECT_EQ(x.runFraction[128], 0);
    EXPECT_EQ(x.runFraction[129], 21);
    EXPECT_EQ(x.runFraction[130], 42);
    EXPECT_EQ(SetCount(x.cells[254]), 100);
    // All 100 pixels are already set here, so there is no denser cell to mix in, and the fraction
    // is -1.
    EXPECT_EQ(x.runFraction[254], -1);

    CHalftoneScreen y;
    y.Build(3, 60, 600);
    for (int level = 0; level < 256; ++level)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ(y.cells[level].GetPixel(i, j), x.cells[level].GetPixel(j, i)) << level;
}

// Type 2 at 60 lines and 600 dpi, level 2: every 10 x 10 cell shows its top
// left pixel, and also the pixel right of it where the cell's Bayer value is
// at most 32 (the fraction of level 2 in its run 1..2).
TEST(HalftoneScreen, LineScreenDithersBetweenRunsByTheBayerOrder)
{
    CHalftoneScreen screen;
    screen.Build(2, 60, 600);
    // 80 pixels are eight cells each way, so all entries of the Bayer matrix are used once. With
    // the limit at 32, the values 0 to 32 qualify and 33 of the 64 cells show the second pixel.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool twoPixels = screen.bayer[(y / 10) % 8][(x / 10) % 8] <= 32;
            const int cx = x % 10;
            const int cy = y % 10;
            const int expected = (cy == 0 && (cx == 0 || (cx == 1 && twoPixels))) ? 1 : 0;
            ASSERT_EQ(screen.GetDot(x, y, 2), expected) << x << "," << y;
        }
}

// Type 1 at 60 lines and 600 dpi: 7 x 7 cells from the small builder. Level
// 63 is the first of the run 63..65 (24 pixels: every pixel within squared
// distance 5 of the centre, then the first three of distance 8 in scan
// order), shown in the even cells of the checker; odd cells stay clear.
TEST(HalftoneScreen, CircleScreenSmallCellsGrowFromTheCentre)
{
    const char* const dot[7] = {
        ".......",
        ".XXXXX.",
        ".XXXXX.",
        ".XXXXX.",
        ".XXXXX.",
        ".XXXX..",
        ".......",
    };
    CHalftoneScreen screen;
    screen.Build(1, 60, 600);
    ASSERT_EQ(screen.cellWidth, 7);
    ASSERT_EQ(screen.runStart[63], 63);
    ASSERT_EQ(screen.runNext[63], 66);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            // Cells alternate like a chessboard. Up to level 127 the dots grow in the even cells,
            // and from 128 on the odd ones fill.
            const bool even = ((x / 7 + y / 7) & 1) == 0;
            const int expected = even && dot[y % 7][x % 7] == 'X' ? 1 : 0;
            ASSERT_EQ(screen.GetDot(x, y, 63), expected) << x << "," << y;
        }
    // Level 127 sits in the run 126..127 with fraction 32 toward solid.
    EXPECT_EQ(screen.runNext[127], 128);
    // One step into a run of two: (127 - 126) * 64 / 2 = 32.
    EXPECT_EQ(screen.runFraction[127], 32);
    // One pixel short of the full 49, so the even cells become solid only through the mix with the
    // next run.
    EXPECT_EQ(SetCount(screen.cells[126]), 48);
    // Holes start clear in the odd cells and shrink from the corners.
    EXPECT_EQ(SetCount(screen.cells[128]), 0);
    EXPECT_EQ(screen.cells[129 + 2].GetPixel(0, 0), 1);
}

TEST(HalftoneScreen, CircleScreenCoversHalfAtTheMiddleLevel)
{
    struct TCase {
        double lines;
        int side;
    };
    // The cells lie on a diagonal checker, so their side is the line distance over the square root
    // of 2: 10 / 1.414 is about 7 and 30 / 1.414 about 21. The two sides fall on either side of
    // the 255 pixel limit between the builders.
    for (const TCase c : {TCase{60, 7}, TCase{20, 21}}) {
        SCOPED_TRACE(c.side);
        CHalftoneScreen screen;
        screen.Build(1, c.lines, 600);
        ASSERT_EQ(screen.cellWidth, c.side);
        EXPECT_EQ(SetCount(screen.baseCells[0]), 0);
        const int area = 4 * c.side * 4 * c.side;
        int at128 = 0;
        int evenAt127 = 0;
        int oddAt127 = 0;
        for (int y = 0; y < 4 * c.side; ++y)
            for (int x = 0; x < 4 * c.side; ++x) {
                at128 += screen.GetDot(x, y, 128);
                const bool even = ((x / c.side + y / c.side) & 1) == 0;
                (even ? evenAt127 : oddAt127) += screen.GetDot(x, y, 127);
            }
        // At level 128 the even cells are solid and the odd ones clear, which is exactly half: 392
        // of 784 pixels for side 7.
        EXPECT_EQ(at128, area / 2);
        // The large builder's extremes are the clear and the full cell; the
        // small one never fills a cell (level 255 needs no cell).
        if (c.side * c.side > 255) {
            EXPECT_EQ(SetCount(screen.baseCells[127]), c.side * c.side);
            EXPECT_EQ(SetCount(screen.cells[255]), c.side * c.side);
        } else {
            EXPECT_EQ(SetCount(screen.cells[255]), c.side * c.side - 1);
        }
        EXPECT_EQ(oddAt127, 0);
        // Allows for a few gaps while the even cells close: for side 7 more than 392 - 49 = 343
        // pixels must be set.
        EXPECT_GT(evenAt127, area / 2 - area / 16);
        // Coverage grows with the level.
        int previous = -1;
        // Steps of 15 reach 255 exactly, so both fixed ends are part of the comparison.
        for (int level = 0; level < 256; level += 15) {
            int covered = 0;
            for (int y = 0; y < 2 * c.side; ++y)
                for (int x = 0; x < 2 * c.side; ++x)
                    covered += screen.GetDot(x, y, static_cast<std::uint8_t>(level));
            EXPECT_GE(covered, previous) << level;
            previous = covered;
        }
    }
}

TEST(HalftoneScreen, FineRulingsGiveTwoPixelCellsAndCopiesAnswerAlike)
{
    for (int type : {1, 2, 3}) {
        CHalftoneScreen screen;
        // 600 / 1000 is less than one pixel per line; the cell side is held at a minimum of 2.
        screen.Build(type, 1000, 600);
        EXPECT_EQ(screen.cellWidth, 2) << type;
    }
    CHalftoneScreen source;
    source.Build(1, 45, 600);
    CHalftoneScreen copy;
    copy.Assign(source);
    for (int level = 0; level < 256; level += 7)
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(copy.GetDot(x, y, static_cast<std::uint8_t>(level)),
                          source.GetDot(x, y, static_cast<std::uint8_t>(level)));
    // Rulings that give no cell size leave the screen without patterns.
    CHalftoneScreen none;
    none.Build(2, 0, 600);
    EXPECT_EQ(none.cellWidth, 1);
    // The other extreme: 20 million pixels per line are cut down to the largest allowed side
    // instead of being allocated.
    none.Build(2, 5, 100000000);
    EXPECT_EQ(none.cellWidth, CHalftoneScreen::kMaxCellSide);
}

// The layer's dots on a small page: the 8-bit value 2 everywhere in one
// tile, the screen of the test above, the origin shifting the pattern.
TEST(HalftoneLayer, DotsMatchTheScreenAtTheOriginAndEmptyTilesStayEmpty)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildLayers(doc, {{kLayer8bpp, 0}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    doc.dpi = 600;
    layer.halftoneOriginX = 3;
    // With no layer offset, the shift by 3 checked below can come only from the halftone origin.
    layer.ofsx = 0;
    // With 0 as the third argument the pixel's own value is the screen level, so the density of 50
    // plays no part. With 1, as further down, the density replaces the value.
    layer.SetHalftone(2, 60, 0, 50, true);
    ASSERT_EQ(layer.halftoneScreen.cellWidth, 10);
    layer.store8.FillRect(0, 0, 128, 128, 2);
    layer.RenderHalftoneAll();
    CHalftoneScreen reference;
    reference.Build(2, 60, 600);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(layer.store1.GetPixel(x, y), reference.GetDot(x + 3, y, 2)) << x << "," << y;
    // Tiles without source pixels get no dot tile at all, rather than one full of zeros.
    EXPECT_EQ(layer.store1.FindTile(1, 0), nullptr);
    EXPECT_EQ(layer.store1.FindTile(0, 1), nullptr);
    EXPECT_EQ(layer.levels1.levels[0]->width, 150);

    // Fixed density 10: every covered pixel is looked up at level 26.
    layer.SetHalftone(2, 60, 1, 10, false);
    // 10 percent of 255 is 25.5, which rounds to 26. Likewise a density of 50 gives the level 128
    // used in later tests.
    EXPECT_EQ(layer.GetToneTable()[2], 26);
    layer.RenderHalftoneAll();
    EXPECT_EQ(layer.store1.GetPixel(5, 7), reference.GetDot(8, 7, 26));

    // Clearing drops the screen's cells. The render that follows must then remove the old dots,
    // not leave them standing.
    layer.ClearHalftone(true);
    layer.RenderHalftoneAll();
    EXPECT_FALSE(layer.store1.HasTiles());
    EXPECT_EQ(layer.halftoneScreen.cells, nullptr);
}

TEST(HalftoneLayer, EntrenchingLeavesOnlyInkAndPaper)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildLayers(doc, {{kLayer8bpp, 0}, {kLayer32bpp, 1}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.SetHalftone(1, 60, 0, 10, true);
    // A ramp from 0 at the left edge to 255 at column 299, so all tones are dithered. Rows from
    // 150 down stay unpainted and must come out as 0.
    for (int x = 0; x < 300; ++x)
        layer.store8.FillRect(x, 0, 1, 150, static_cast<TBpp8>(x * 255 / 299));
    const TiledImage8& pixels = layer.store8;
    layer.RenderHalftoneAll();
    // Taken before entrenching, which replaces the 8-bit pixels and switches the halftone off. The
    // later loop must use the same steps in the same order, since k just counts through this list.
    std::vector<int> dots;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 2)
            dots.push_back(layer.store1.GetPixel(x, y));

    layer.EntrenchHalftone(nullptr);
    EXPECT_EQ(layer.halftoneType, 1) << "no document: nothing";
    layer.EntrenchHalftone(&doc);
    EXPECT_EQ(layer.halftoneType, 0);
    std::size_t k = 0;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 2)
            ASSERT_EQ(pixels.GetPixel(x, y), dots[k++] ? 255 : 0) << x << "," << y;

    // Other kinds are left alone.
    CMangaLayer& colour = *doc.GetLayer(1);
    colour.SetHalftone(1, 60, 1, 10, true);
    colour.RenderHalftoneAll();
    EXPECT_EQ(colour.halftoneType, 0);
    EXPECT_EQ(colour.halftoneScreen.cells, nullptr);
}

TEST(HalftoneLayer, EntrenchingTheActiveLayerRefreshesItsBackup)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildLayers(doc, {{kLayer8bpp, 0}}, 200, 150);
    CMangaLayer& layer = *doc.ActiveLayer();
    layer.SetHalftone(2, 60, 1, 50, true);
    // The density is fixed, so the value 30 only marks the area as covered; the dots come from
    // level 128.
    layer.store8.FillRect(0, 0, 100, 100, 30);
    doc.EntrenchActiveHalftone();
    // Zero again shows that whatever lock the operation took on the document was given back.
    EXPECT_EQ(doc.documentLock, 0);
    EXPECT_EQ(layer.halftoneType, 0);
    // Level 128 of the x-line screen: the top five rows of every 10 x 10
    // cell and the first pixel of the sixth.
    EXPECT_EQ(layer.store8.GetPixel(3, 4), 255);
    EXPECT_EQ(layer.store8.GetPixel(3, 6), 0);
    // The backup has to hold the entrenched dots as well, or it would still show the flat value 30
    // from before.
    EXPECT_EQ(doc.Backup8().GetPixel(3, 4), 255);
    EXPECT_EQ(doc.Backup8().GetPixel(3, 6), 0);
}

TEST(HalftoneLayer, ConversionToOneBitKeepsTheDotsShown)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildLayers(doc, {{kLayer8bpp, 0}}, 200, 150);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.ofsx = 0;
    layer.SetHalftone(1, 45, 0, 10, true);
    layer.store8.FillRect(10, 10, 150, 100, 90);
    layer.RenderHalftoneAll();
    // The dots as shown before the conversion. Afterwards store1 is the layer's own picture rather
    // than a rendering of store8, and it must match pixel for pixel.
    std::vector<int> shown;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            shown.push_back(layer.store1.GetPixel(x, y));
    ASSERT_TRUE(doc.ConvertLayerTo1bpp(&layer, nullptr));
    EXPECT_EQ(layer.kind, kLayer1bpp);
    std::size_t k = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(layer.store1.GetPixel(x, y), shown[k++]) << x << "," << y;
}

TEST(HalftoneLayer, DotsFollowPaintingCopiesAndResolution)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildLayers(doc, {{kLayer8bpp, 0}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.SetHalftone(3, 60, 1, 50, true);
    layer.store8.FillRect(130, 0, 40, 40, 180);
    // Updating the painted rectangle is enough to renew its dots; no full render is asked for
    // here.
    layer.UpdateLevelsInRect(130, 0, 40, 40);
    int dots = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 130; x < 170; ++x) {
            ASSERT_EQ(layer.store1.GetPixel(x, y), layer.halftoneScreen.GetDot(x, y, 128)) << x << "," << y;
            dots += layer.store1.GetPixel(x, y);
        }
    // Rules out an empty pattern, for which the comparison above could pass without a single dot.
    EXPECT_GT(dots, 0);

    CMangaLayer copy;
    ASSERT_TRUE(copy.Assign(layer, &doc));
    EXPECT_EQ(copy.halftoneScreen.cellWidth, 10);
    for (int y = 0; y < 40; ++y)
        for (int x = 130; x < 170; ++x)
            ASSERT_EQ(copy.store1.GetPixel(x, y), layer.store1.GetPixel(x, y));

    // Two steps: the new resolution is set first, then the layers are brought up to it. The line
    // distance doubles to 1200 / 60 = 20, and the dots already match the new screen without a
    // separate render call.
    doc.SetResolution(1200);
    doc.UpdateForResolution();
    EXPECT_EQ(layer.halftoneScreen.cellWidth, 20);
    EXPECT_EQ(layer.store1.GetPixel(130, 0), layer.halftoneScreen.GetDot(130, 0, 128));
}

TEST(HalftoneLevels, EachLevelUsesItsScreenAtTheReducedOrigin)
{
    TiledImage8 srcBase;
    TiledImage8 dstBase;
    ASSERT_TRUE(srcBase.Resize(1024, 512));
    ASSERT_TRUE(dstBase.Resize(1024, 512));
    TTilePyramid8 src;
    TTilePyramid8 dst;
    // The bases are local images that the pyramids merely point to. The levels are allocated here
    // and released by DeleteLevels8 at the end.
    src.base = &srcBase;
    dst.base = &dstBase;
    for (int n = 0; n < kReducedLevelCount; ++n) {
        src.levels[n] = new TiledImage8();
        dst.levels[n] = new TiledImage8();
    }
    ASSERT_TRUE(ResizeLevels8(src));
    ASSERT_TRUE(ResizeLevels8(dst));
    // Level 1 carries a value in its first tile only; level 2 is uniform.
    src.levels[0]->FillRect(0, 0, 128, 128, 2);
    src.levels[1]->Fill(100);
    CHalftoneScreen screens[kReducedLevelCount];
    const CHalftoneScreen* pointers[kReducedLevelCount];
    for (int n = 0; n < kReducedLevelCount; ++n) {
        // Each reduced level halves the resolution: 300 dpi for levels[0], 150 for levels[1]. The
        // ruling stays at 60 lines, so the pattern shrinks together with the picture.
        screens[n].Build(2, 60, 600 >> (n + 1));
        pointers[n] = &screens[n];
    }
    // The origin is given in full-size pixels and halves with each level: (8, 4) becomes (4, 2) in
    // levels[0] and (2, 1) in levels[1], the shifts used in the checks below.
    RenderHalftoneLevels8(dst, src, TRect(0, 0, 1024, 512), pointers, TScreenOrigin{8, 4}, nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(dst.levels[0]->GetPixel(x, y), screens[0].GetDot(x + 4, y + 2, 2) ? 255 : 0);
    // Only the first tile of this level was filled, so its neighbour must remain unallocated in
    // the destination too.
    EXPECT_EQ(dst.levels[0]->FindTile(1, 0), nullptr);
    for (int y = 0; y < 128; y += 3)
        for (int x = 0; x < 256; x += 5)
            ASSERT_EQ(dst.levels[1]->GetPixel(x, y), screens[1].GetDot(x + 2, y + 1, 100) ? 255 : 0);
    DeleteLevels8(src);
    DeleteLevels8(dst);
}

}  // namespace halftone_screen_test
} // namespace vorn
