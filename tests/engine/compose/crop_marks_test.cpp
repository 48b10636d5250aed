/*
 * Draws crop marks and plain lines into tiled images, then checks single pixels on and beside the
 * expected edges. The page sits centred on a larger sheet, so each expected position follows from
 * the guide's centimetres and the resolution. Pixels nothing has painted read 0, which is how the
 * checks show that a mark is neither too wide nor misplaced.
 */
#include "engine/compose/crop_marks.h"

#include "engine/support/comic_guide.h"

#include <gtest/gtest.h>

namespace vorn {
namespace crop_marks_test {

constexpr TBpp32 kBlack = 0xff000000u;

struct TPoint {
    int x, y;
    TBpp32 want;
};

void ExpectPoints(const TiledImage32& image, std::initializer_list<TPoint> points)
{
    for (const TPoint& p : points)
        EXPECT_EQ(image.GetPixel(p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST(CropMarks, SinglePageAt600Dpi)
{
    // Bleed 70.87 px, page with bleed 2503.94 px, marks 472.44 px: the
    // top-left bleed corner lies at (248.03, 248.03), the left trim edge at
    // x 318.90, and the upward marks reach y -224.41, so only rows 0..248
    // show.
    TComicGuide guide;
    guide.nuritashi = 0.3;
    guide.outerWidth = 10.0;
    guide.outerHeight = 10.0;
    TiledImage32 page;
    ASSERT_TRUE(page.Resize(3000, 3000));
    DrawCropMarks(guide, page, 600);
    // The line at 248.03 fills columns 248 and 249, so 247 and 250 stay 0; the trim edge at 318.90
    // rounds to 319 and fills 319 and 320. The right bleed edge is 3000 - 248.03 = 2751.97, hence
    // 2752 and 2753.
    ExpectPoints(page, {{248, 0, kBlack},     {249, 0, kBlack},     {248, 248, kBlack}, {247, 100, 0},
                        {250, 100, 0},        {319, 100, kBlack},   {320, 100, kBlack}, {318, 100, 0},
                        {100, 248, kBlack},   {100, 249, kBlack},   {100, 247, 0},      {100, 319, kBlack},
                        {100, 320, kBlack},   {1500, 10, kBlack},   {1501, 10, kBlack}, {2752, 10, kBlack},
                        {2753, 10, kBlack},   {2754, 10, 0},        {10, 1500, kBlack}, {10, 1501, kBlack},
                        {2900, 2752, kBlack}, {2900, 2753, kBlack}, {2900, 2751, 0}, {1500, 1500, 0}});
    EXPECT_EQ(page.FindTile(10, 10), nullptr) << "the page itself gets no tile";
}

TEST(CropMarks, SpreadWithAndWithoutSpine)
{
    // At 254 dpi a centimetre is 100 px: bleed 50, pages 1100 x 1100 with
    // bleed, marks 200 long, on 3000 x 1600: the bleed top at y 250.
    TComicGuide guide;
    guide.spread = true;
    guide.nuritashi = 0.5;
    guide.outerWidth = 10.0;
    guide.outerHeight = 10.0;
    guide.spineWidth = 1.0;
    TiledImage32 page;
    ASSERT_TRUE(page.Resize(3000, 1600));
    DrawCropMarks(guide, page, 254);
    // The spread with bleed is 2 x 1000 + 100 + 2 x 50 = 2200 px wide, so it runs from 400 to
    // 2600. The spine's edges are at 1450 and 1550, and 950 is the middle of the left page.
    ExpectPoints(page, {{1500, 100, kBlack}, {1550, 100, kBlack}, {1450, 100, kBlack}, {400, 100, kBlack},
                        {2600, 100, kBlack}, {950, 100, kBlack}, {1500, 1500, kBlack}, {1525, 100, 0}});

    guide.spineWidth = 0.0;
    // The old marks at 400, 1450 and 1550 must go, because 0 is expected there next; the width is
    // now 2100 and the left bleed edge 450.
    page.Clear();
    DrawCropMarks(guide, page, 254);
    ExpectPoints(page, {{1500, 100, kBlack}, {1550, 100, 0}, {1450, 100, 0}, {450, 100, kBlack}, {400, 100, 0}});
}

TEST(CropMarks, LinesTwoPixelsWideAndClipped)
{
    TiledImage32 image;
    ASSERT_TRUE(image.Resize(200, 200));
    DrawLineTiled32(image, 100, 50, 50, 50, kBlack, 255);
    ExpectPoints(image, {{50, 50, kBlack}, {100, 50, kBlack}, {75, 51, kBlack}, {75, 49, 0}, {75, 52, 0},
                         {101, 50, 0}, {49, 50, 0}});
    DrawLineTiled32(image, 10, 150, 10, 120, kBlack, 255);
    ExpectPoints(image, {{10, 130, kBlack}, {11, 130, kBlack}, {9, 130, 0}, {12, 130, 0}});

    TiledImage32 empty;
    ASSERT_TRUE(empty.Resize(200, 200));
    // Even with its second column this line ends at x -2, so it must report false and create no
    // tile.
    EXPECT_FALSE(BlendLineTiled32(empty, -10, 5, -3, 50, kBlack, 255));
    EXPECT_FALSE(BlendLineTiled32(empty, 20, 210, 90, 300, kBlack, 255));
    EXPECT_FALSE(empty.HasTiles());
    EXPECT_TRUE(BlendLineTiled32(empty, -50, 5, 20, 5, kBlack, 255));
    EXPECT_EQ(empty.GetPixel(0, 5), kBlack);
    EXPECT_EQ(empty.GetPixel(20, 5), kBlack);
}

}  // namespace crop_marks_test
} // namespace vorn
