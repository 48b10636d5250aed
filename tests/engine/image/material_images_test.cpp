/*
 * Checks scaling, tiled filling, and the previews and icons made from a source picture for three
 * material kinds. Sources are small or regular enough that the expected pixels follow from
 * arithmetic. The icon tests share one geometry, a 48 x 48 thumbnail at the left and, for tiles
 * and tones, a sample to its right, with Checker giving the background wherever the thumbnail is
 * left uncovered. The last test instead compares icons made under refused allocations with one
 * made normally.
 */
#include "engine/image/material_images.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

namespace material_images_test {

using namespace vorn;

CImage32 Solid(int w, int h, TBpp32 colour)
{
    CImage32 image(w, h);
    image.Fill(colour);
    return image;
}

// Squares of 4 pixels repeating every 8: (0, 0) and (4, 4) are 0xFFF0F0F0, (4, 0) is white. The
// formula is written out here, so a change of square size or phase in the icons fails the tests.
TBpp32 Checker(int x, int y)
{
    return ((x & 7) < 4) == ((y & 7) < 4) ? 0xFFF0F0F0u : 0xFFFFFFFFu;
}

TEST(MaterialImagesTest, PreviewSizeByKind)
{
    struct Case {
        int kind, w, h, pw, ph;
    };
    // Tiles keep their size; the other two kinds are fitted into 256 x 256, enlarged if need be,
    // with the shorter side cut down, not rounded: 10 * 256 / 1000 = 2.56 gives 2.
    const Case cases[] = {
        {kMaterialTile, 300, 100, 300, 100}, {kMaterialTone, 1000, 10, 256, 2}, {kMaterialItem, 1000, 10, 256, 2},
        {kMaterialTone, 20, 20, 256, 256},   {kMaterialItem, 100, 400, 64, 256},
    };
    for (const Case& c : cases) {
        const CImage32 src = Solid(c.w, c.h, 0xFF336699u);
        CImage32 preview;
        ASSERT_TRUE(MakeMaterialPreview(preview, src, c.kind));
        EXPECT_EQ(preview.width, c.pw) << c.kind << " " << c.w << "x" << c.h;
        EXPECT_EQ(preview.height, c.ph) << c.kind << " " << c.w << "x" << c.h;
        EXPECT_EQ(preview.GetPixel(preview.width - 1, preview.height - 1), 0xFF336699u);
    }
}

TEST(MaterialImagesTest, EnlargementByTwoOrMoreIsNearestPixel)
{
    CImage32 src(2, 1);
    src.SetPixel(0, 0, 0xFF000000u);
    src.SetPixel(1, 0, 0xFFFFFFFFu);
    CImage32 dst(8, 4);
    // Quality 1 averages when reducing, yet here no blend of black and white may appear: columns
    // 0..3 repeat source pixel 0 and columns 4..7 pixel 1.
    EXPECT_EQ(ScaleImage32Whole(dst, src, 1, nullptr), 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.GetPixel(x, 3), x < 4 ? 0xFF000000u : 0xFFFFFFFFu) << x;
}

TEST(MaterialImagesTest, ReductionAveragesAreas)
{
    // Vertical stripes black/white: halving averages each pair to mid grey,
    // which nearest sampling (quality 0) would never give.
    CImage32 src(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.SetPixel(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    CImage32 smooth(4, 4);
    CImage32 nearest(4, 4);
    ScaleImage32Whole(smooth, src, 1, nullptr);
    ScaleImage32Whole(nearest, src, 0, nullptr);
    const int grey = (smooth.GetPixel(1, 1) >> 8) & 0xFF;
    EXPECT_GE(grey, 126);
    EXPECT_LE(grey, 129);
    // Reduced pixel 1 covers source columns 2 and 3; nearest sampling takes column 2, a black one.
    EXPECT_EQ(nearest.GetPixel(1, 1), 0xFF000000u);
}

TEST(MaterialImagesTest, TileFillRepeatsFromTopLeftAndCutsAtEdges)
{
    CImage32 src(3, 2);
    // Values 1 to 6, one for each source pixel, so a copy shifted by a column or row cannot match.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.SetPixel(x, y, 0xFF000000u | static_cast<TBpp32>(y * 3 + x + 1));
    CImage32 dst(7, 5);
    dst.Fill(0);
    TileFill(dst, src);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(dst.GetPixel(x, y), src.GetPixel(x % 3, y % 2)) << x << "," << y;
}

TEST(MaterialImagesTest, IconLayoutByKind)
{
    const CImage32 red = Solid(100, 100, 0xFFFF0000u);
    for (int kind : {kMaterialTile, kMaterialTone, kMaterialItem}) {
        CImage32 icon;
        ASSERT_TRUE(MakeMaterialIcon(icon, red, kind));
        // 48 columns of thumbnail, a clear gap at 48..55, then 48 columns of sample at 56..103; an
        // item has no sample, so its icon ends at column 47.
        ASSERT_EQ(icon.width, kind == kMaterialItem ? 48 : 104);
        ASSERT_EQ(icon.height, 48);
        EXPECT_EQ(icon.GetPixel(10, 10), 0xFFFF0000u);
        if (kind == kMaterialItem)
            continue;
        EXPECT_EQ(icon.GetPixel(48, 0), 0u);
        EXPECT_EQ(icon.GetPixel(55, 47), 0u);
        EXPECT_EQ(icon.GetPixel(56, 0), 0xFFFF0000u);
        EXPECT_EQ(icon.GetPixel(103, 47), 0xFFFF0000u);
    }
}

TEST(MaterialImagesTest, FlatThumbnailCentresAndLeavesCheckerAround)
{
    const CImage32 src = Solid(1000, 10, 0xFF0000FFu);
    CImage32 icon;
    ASSERT_TRUE(MakeMaterialIcon(icon, src, kMaterialItem));
    // 48 x 0 fitted, allocated as one row, placed at y 24.
    EXPECT_EQ(icon.GetPixel(0, 24), 0xFF0000FFu);
    EXPECT_EQ(icon.GetPixel(47, 24), 0xFF0000FFu);
    for (int y : {0, 3, 4, 23, 25, 47})
        for (int x : {0, 5, 47})
            EXPECT_EQ(icon.GetPixel(x, y), Checker(x, y)) << x << "," << y;
}

TEST(MaterialImagesTest, TransparentSourceShowsExactChecker)
{
    const CImage32 clear = Solid(30, 30, 0x00000000u);
    CImage32 icon;
    ASSERT_TRUE(MakeMaterialIcon(icon, clear, kMaterialTone));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(icon.GetPixel(x, y), Checker(x, y)) << x << "," << y;
    // A transparent sample blends nothing: the checker shows through, and
    // only the gap is cleared.
    EXPECT_EQ(icon.GetPixel(80, 20), Checker(80, 20));
    EXPECT_EQ(icon.GetPixel(50, 20), 0u);
}

TEST(MaterialImagesTest, ToneSampleComesFromTopLeftSquare)
{
    // Left 192 columns green, the rest red: the sample must be all green.
    CImage32 src(500, 400);
    src.Fill(0xFFFF0000u);
    src.FillRect(0, 0, 192, 400, 0xFF00FF00u);
    CImage32 icon;
    ASSERT_TRUE(MakeMaterialIcon(icon, src, kMaterialTone));
    // A sample shrunk from all 500 columns would turn red about 192 * 48 / 500 = 18 columns in,
    // which the steps at 77, 84, 91 and 98 would catch.
    for (int x = 56; x < 104; x += 7)
        EXPECT_EQ(icon.GetPixel(x, 40), 0xFF00FF00u) << x;
}

TEST(MaterialImagesTest, TileSampleRepeatsTileAtOwnSize)
{
    CImage32 src(5, 5);
    src.Fill(0xFF000000u);
    src.SetPixel(0, 0, 0xFFFFFFFFu);
    CImage32 icon;
    ASSERT_TRUE(MakeMaterialIcon(icon, src, kMaterialTile));
    for (int y = 0; y < 48; y += 3)
        for (int x = 0; x < 48; x += 2)
            EXPECT_EQ(icon.GetPixel(56 + x, y), x % 5 == 0 && y % 5 == 0 ? 0xFFFFFFFFu : 0xFF000000u)
                << x << "," << y;
}

// With each picture block of the icon refused in turn (the test program's
// failing operator new, in tiled_missed_tiles_test.cpp, refuses the engine's
// blocks too), the icon is either refused or the same as with memory enough.
TEST(MaterialImagesTest, IconIsWholeOrRefusedWhenMemoryRunsOut)
{
    CImage32 src(300, 210);
    // Further down the picture the sum passes 24 bits, but the OR holds alpha at 0xFF, so the
    // source stays opaque while its colours vary.
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            src.SetPixel(x, y, 0xFF000000u | static_cast<TBpp32>(x * 0x0301u + y * 0x050000u));
    for (int kind : {kMaterialTile, kMaterialTone, kMaterialItem}) {
        SCOPED_TRACE(kind);
        CImage32 sound;
        ASSERT_TRUE(MakeMaterialIcon(sound, src, kind));
        // An unhindered run is counted first; its total bounds the loop below, which refuses
        // allocation 0, then 1, and so on, one in each run.
        const int used = test::CountAllocations(
            [&] {
                CImage32 icon;
                (void)MakeMaterialIcon(icon, src, kind);
            },
            test::EAllocations::kChecked);
        for (int at = 0; at < used; ++at) {
            SCOPED_TRACE(at);
            CImage32 icon;
            bool made = false;
            const auto run = test::RunRefusingOnly(
                at, [&] { made = MakeMaterialIcon(icon, src, kind); }, test::EAllocations::kChecked);
            ASSERT_EQ(run.refused, 1);
            if (made) {
                EXPECT_TRUE(icon.Equals(sound)) << "an icon reported made differs from the whole one";
            }
        }
    }
}

} // namespace material_images_test
