// Region finding on 1-, 8- and 32-bit stores, the composite and cached mask
// rows, and the smoothing of region edges.
#include "engine/edit/flood_fill.h"
#include "engine/edit/mask_antialias.h"

#include "engine/blend/colour_tolerance.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorn::test {
namespace flood_fill_test {

std::string Picture(const TiledImage8& m, int x0, int y0, int w, int h)
{
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            s += m.GetPixel(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// A 32-bit store drawn from rows of characters: each character is a colour.
void Draw32(TiledImage32& store, const std::vector<std::string>& rows, const std::vector<std::pair<char, TBpp32>>& key)
{
    ASSERT_TRUE(store.Resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
    for (int y = 0; y < store.height; ++y)
        for (int x = 0; x < store.width; ++x)
            for (const auto& [c, colour] : key)
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == c)
                    store.SetPixel(x, y, colour);
}

TEST(FloodFill_ColourTolerance, AlphaFlatteningAndTheZeroAndOneTolerances)
{
    struct Case {
        TBpp32 a, b;
        int tolerance;
        bool differs;
    };
    const Case cases[] = {
        {0xff102030u, 0xff102030u, 0, false},
        {0xff102030u, 0xff102031u, 0, true},
        {0xff102030u, 0xff102031u, 1, true},  // 1 behaves like 0
        {0xff102030u, 0xff102031u, 2, false}, // first tolerance admitting a near colour
        {0x64808080u, 0x65808080u, 1, true},  // same RGB, alpha 100 and 101
        {0x64808080u, 0x65808080u, 2, false},
        {0x00000000u, 0x02ffffffu, 2, false}, // transparent flattens to white
        {0x00000000u, 0xffffffffu, 254, true},
        {0xff000000u, 0xff0a0a0au, 10, false}, // sum of differences 30 = 3 x 10
        {0xff000000u, 0xff0a0a0bu, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorDiffers32(c.a, c.b, c.tolerance), c.differs) << std::hex << c.a << " " << c.b << std::dec
                                                                     << " t" << c.tolerance;
}

TEST(FloodFill_Scanline, EdgesDiagonalsClipAndRefusals)
{
    // A pocket with a diagonal-only neighbour (top right) and a gap into the
    // lower room.
    const std::vector<std::string> rows = {
        "........#.",
        ".######.#.",
        ".#....#..#",
        ".#....####",
        ".###.##...",
        ".........."};
    TiledImage32 store;
    Draw32(store, rows, {{'#', 0xff000000u}, {'.', 0xffffffffu}});

    TiledImage8 region;
    ASSERT_TRUE(region.Resize(store.width, store.height));
    ASSERT_TRUE(FloodFillTiled32(store, region, 3, 2, 255, 64, nullptr));
    EXPECT_EQ(Picture(region, 0, 0, 10, 6), "########..\n"
                                            "#......#..\n"
                                            "#.####.##.\n"
                                            "#.####....\n"
                                            "#...#..###\n"
                                            "##########\n");
    EXPECT_EQ(region.GetPixel(9, 0), 0) << "reached only diagonally";

    // Seed on the last column and row: the region reaches the edge.
    TiledImage8 corner;
    ASSERT_TRUE(corner.Resize(store.width, store.height));
    ASSERT_TRUE(FloodFillTiled32(store, corner, 9, 5, 255, 0, nullptr));
    EXPECT_EQ(corner.GetPixel(0, 5), 255);
    EXPECT_EQ(corner.GetPixel(9, 4), 255);

    // The clip keeps rows clip.y .. clip.y + height and columns clip.x ..
    // clip.x + width - 1.
    TiledImage32 open;
    ASSERT_TRUE(open.Resize(40, 40));
    TiledImage8 clipped;
    ASSERT_TRUE(clipped.Resize(40, 40));
    const TRect clip(10, 10, 5, 5);
    ASSERT_TRUE(FloodFillTiled32(open, clipped, 12, 12, 200, 0, &clip));
    EXPECT_EQ(clipped.ContentBounds(), TRect(10, 10, 5, 6));
    EXPECT_EQ(clipped.GetPixel(12, 15), 200);

    // A seed outside leaves the mask; a filled seed paints nothing but
    // succeeds.
    TiledImage8 untouched;
    ASSERT_TRUE(untouched.Resize(40, 40));
    EXPECT_FALSE(FloodFillTiled32(open, untouched, 40, 3, 255, 0, nullptr));
    EXPECT_FALSE(FloodFillTiled32(open, untouched, 3, -1, 255, 0, nullptr));
    EXPECT_FALSE(untouched.HasTiles());
    untouched.SetPixel(5, 5, 7);
    EXPECT_TRUE(FloodFillTiled32(open, untouched, 5, 5, 255, 0, nullptr));
    EXPECT_EQ(untouched.ContentBounds(), TRect(5, 5, 1, 1));
}

TEST(FloodFill_Scanline, LevelsBitsAndAbsentTilesReadAsTheirFill)
{
    // 8-bit: tolerance 1 admits one step, absent tiles are read as fills
    // (a second tile column filled with 11 joins at tolerance 1 only).
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(300, 20));
    grey.FillRect(0, 0, 128, 20, 10);
    grey.SetTileFill(1, 0, 11);
    grey.SetTileFill(2, 0, 13);
    for (const auto& [tolerance, right] : {std::pair{0, 128}, std::pair{1, 256}, std::pair{3, 300}}) {
        TiledImage8 region;
        ASSERT_TRUE(region.Resize(300, 20));
        ASSERT_TRUE(FloodFillTiled8(grey, region, 0, 0, 255, tolerance, nullptr));
        EXPECT_EQ(region.ContentBounds(), TRect(0, 0, right, 20)) << tolerance;
    }

    // 1-bit: bits compare exactly; a set seed follows the set bits.
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(200, 200));
    bits.FillRect(0, 100, 200, 1, 1);
    TiledImage8 below;
    ASSERT_TRUE(below.Resize(200, 200));
    ASSERT_TRUE(FloodFillTiled1(bits, below, 150, 150, 255, 200, nullptr));
    EXPECT_EQ(below.ContentBounds(), TRect(0, 101, 200, 99));
    TiledImage8 line;
    ASSERT_TRUE(line.Resize(200, 200));
    ASSERT_TRUE(FloodFillTiled1(bits, line, 3, 100, 255, 0, nullptr));
    EXPECT_EQ(line.ContentBounds(), TRect(0, 100, 200, 1));
}

TEST(FloodFill_MaskRows, EqualsTheTiledKernelOnRandomMasks)
{
    std::mt19937 rng(5);
    TiledImage8 source;
    ASSERT_TRUE(source.Resize(300, 150));
    for (int i = 0; i < 9000; ++i)
        source.SetPixel(static_cast<int>(rng() % 300), static_cast<int>(rng() % 150),
                        static_cast<std::uint8_t>(rng() % 4 * 80));
    source.SetTileFill(2, 1, 80);
    for (int seed = 0; seed < 12; ++seed) {
        const int x = static_cast<int>(rng() % 300), y = static_cast<int>(rng() % 150);
        const int tolerance = static_cast<int>(rng() % 100);
        TiledImage8 a, b;
        ASSERT_TRUE(a.Resize(300, 150));
        ASSERT_TRUE(b.Resize(300, 150));
        TMaskRowCache cache;
        cache.Attach(source);
        ASSERT_TRUE(FloodFillTiled8(source, a, x, y, 255, tolerance, nullptr));
        ASSERT_TRUE(FloodFillMaskRows(cache, b, x, y, 255, tolerance, nullptr, nullptr));
        cache.Release();
        for (int yy = 0; yy < 150; ++yy)
            for (int xx = 0; xx < 300; ++xx)
                ASSERT_EQ(a.GetPixel(xx, yy), b.GetPixel(xx, yy)) << xx << "," << yy;
    }
}

TEST(FloodFill_Composite, ReadsTheCompositeAndStopsAtTheAreaLimit)
{
    std::unique_ptr<CMangaDocument> doc = GetEngineContext()->NewDocument();
    ASSERT_TRUE(doc->Create(512, 512, kLayer32bpp));
    doc->ActiveLayer()->store32.FillRect(0, 300, 512, 2, 0xff000000u);

    TiledImage8 region;
    ASSERT_TRUE(region.Resize(512, 512));
    ASSERT_TRUE(FloodFillComposite(*doc, region, 10, 10, 255, 64, false, nullptr, nullptr));
    doc->ReleaseCompositeTiles();
    EXPECT_EQ(region.ContentBounds(), TRect(0, 0, 512, 300));

    // Spans run the full width: the area limit of 512 x 100 stops the fill
    // once 100 rows are painted, keeping them.
    TiledImage8 limited;
    ASSERT_TRUE(limited.Resize(512, 512));
    const int limit = 512 * 100;
    EXPECT_FALSE(FloodFillComposite(*doc, limited, 10, 0, 255, 64, false, nullptr, &limit));
    doc->ReleaseCompositeTiles();
    EXPECT_EQ(limited.ContentBounds(), TRect(0, 0, 512, 100));

    TiledImage8 outside;
    ASSERT_TRUE(outside.Resize(512, 512));
    EXPECT_FALSE(FloodFillComposite(*doc, outside, 512, 0, 255, 64, false, nullptr, nullptr));
}

TEST(MaskAntialias, WorkedRampsAndTheRegionItselfUnchanged)
{
    // A lower run from x 10 on rows 11.., one step up to row 10 at x 20..:
    // the ten empty pixels of row 10 above the lower run ramp up.
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(200, 100));
    mask.FillRect(10, 11, 150, 60, 255);
    mask.FillRect(20, 10, 140, 1, 255);
    TiledImage8 before;
    ASSERT_TRUE(before.Assign(mask));
    ASSERT_TRUE(AntialiasMaskEdges(mask, mask.TileBounds()));
    const int ramp[] = {21, 42, 63, 85, 106, 127, 148, 170, 191};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(mask.GetPixel(10 + i, 10), ramp[i]) << i;
    EXPECT_EQ(mask.GetPixel(19, 10), 226) << "212 with the vertical pass's 85 over it";
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (before.GetPixel(x, y) == 255) {
                ASSERT_EQ(mask.GetPixel(x, y), 255) << x << "," << y;
            }
        }
    }

    // A one-pixel bump below an empty row: triangle of one pixel, 85.
    TiledImage8 bump;
    ASSERT_TRUE(bump.Resize(64, 64));
    bump.FillRect(0, 31, 64, 33, 255);
    bump.SetPixel(30, 30, 255);
    ASSERT_TRUE(AntialiasMaskEdges(bump, bump.TileBounds()));
    EXPECT_EQ(bump.GetPixel(30, 29), 85);

    // Whole tiles of region stay fills; nothing is written inside them.
    TiledImage8 tiles;
    ASSERT_TRUE(tiles.Resize(512, 256));
    tiles.SetTileFill(1, 0, 255);
    tiles.SetTileFill(2, 0, 255);
    ASSERT_TRUE(AntialiasMaskEdges(tiles, tiles.TileBounds()));
    EXPECT_EQ(tiles.FindTile(1, 0), nullptr);
    EXPECT_EQ(tiles.FindTile(2, 0), nullptr);
    EXPECT_EQ(tiles.GetPixel(300, 100), 255);
}

}  // namespace flood_fill_test
} // namespace vorn::test
