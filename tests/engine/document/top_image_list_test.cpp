/*
 * Tests a list of at most eight images, each with a position and a chain of reduced levels built
 * from its pixels. SetImage and Assign fill an entry and its levels together, so the checks read
 * both the image and the levels after each call. The list tests cover the limit, index bounds,
 * clearing and copying.
 */
#include "engine/document/top_image_list.h"

#include <gtest/gtest.h>

namespace vorn {
namespace top_image_list_test {

TEST(TopImageList, HoldsAtMostEightEntriesAndRefusesOutsideIndexes)
{
    TTopImageList list(nullptr);
    EXPECT_EQ(list.GetImage(0), nullptr);
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(list.Add(), nullptr);
    EXPECT_EQ(list.Add(), nullptr);
    CImage32 source(3, 3);
    // Both ways of adding share the limit, and a refused one must leave the count at 8.
    EXPECT_EQ(list.AddImage(source), nullptr);
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.GetImage(-1), nullptr);
    EXPECT_EQ(list.GetImage(8), nullptr);
    EXPECT_NE(list.GetImage(7), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetImage(0), nullptr);
}

TEST(TopImage, SetImageStoresPixelsOnlyWhereTheyAreAndBuildsLevels)
{
    TTopImage entry;
    // The levels point at the entry's own image, so copying that pointer from another entry would
    // tie them to the wrong pixels.
    EXPECT_EQ(entry.levels.base, &entry.image);
    EXPECT_EQ(entry.levels.levels[0]->width, 1);

    CImage32 source(1000, 10);
    source.Fill(0);
    ASSERT_TRUE(entry.SetImage(source));
    EXPECT_FALSE(entry.image.HasTiles());
    // Sizes fit the source size divided by 2, 4, 8 and so on, cut to a whole number, with odd
    // results raised to even and zero raised to 1. So 1000 / 8 = 125 gives 126, and 1000 / 16
    // gives 62, not half of 126.
    const int widths[] = {500, 250, 126, 62, 32, 16, 8};
    const int heights[] = {6, 2, 2, 1, 1, 1, 1};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(entry.levels.levels[n]->width, widths[n]) << n;
        EXPECT_EQ(entry.levels.levels[n]->height, heights[n]) << n;
    }

    source.SetPixel(300, 4, 0x80ff0000u);
    source.SetPixel(301, 4, 0x80ff0000u);
    ASSERT_TRUE(entry.SetImage(source));
    EXPECT_EQ(entry.image.GetPixel(300, 4), 0x80ff0000u);
    EXPECT_EQ(entry.image.GetPixel(299, 4), 0u);
    EXPECT_NE(entry.image.FindTile(2, 0), nullptr);
    // The source covers this tile too, but its pixels there are all zero, so no tile is stored.
    EXPECT_EQ(entry.image.FindTile(0, 0), nullptr);
    // Pixels 300 and 301 of row 4 both reduce into pixel 150 of row 2.
    EXPECT_NE(entry.levels.levels[0]->GetPixel(150, 2), 0u) << "level 1 holds the reduction";

    // A smaller source replaces the old pixels entirely.
    CImage32 small(2, 2);
    small.Fill(0xff00ff00u);
    ASSERT_TRUE(entry.SetImage(small));
    EXPECT_EQ(entry.image.width, 2);
    EXPECT_EQ(entry.image.GetPixel(1, 1), 0xff00ff00u);
    EXPECT_EQ(entry.levels.levels[0]->GetPixel(0, 0), 0xff00ff00u);
}

TEST(TopImage, AssignCopiesPixelsFillsLevelsAndPosition)
{
    TTopImage a;
    CImage32 source(200, 130);
    source.Fill(0);
    source.SetPixel(199, 129, 0xff123456u);
    ASSERT_TRUE(a.SetImage(source));
    a.SetPosition(-5, 7);
    a.image.SetTileFill(0, 0, 0x11223344u);

    TTopImage b;
    ASSERT_TRUE(b.Assign(a));
    EXPECT_EQ(b.x, -5);
    EXPECT_EQ(b.y, 7);
    EXPECT_EQ(b.image.width, 200);
    EXPECT_EQ(b.image.GetPixel(199, 129), 0xff123456u);
    EXPECT_EQ(b.image.GetPixel(3, 3), 0x11223344u);
    EXPECT_EQ(b.levels.levels[0]->GetPixel(3, 3), 0x11223344u);

    // Assigning an entry without pixels succeeds, drops the old ones and still copies the
    // position.
    TTopImage empty;
    empty.SetPosition(2, 3);
    ASSERT_TRUE(b.Assign(empty));
    EXPECT_EQ(b.image.width, 0);
    EXPECT_FALSE(b.image.HasTiles());
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, 3);
}

TEST(TopImageList, AssignFromCopiesEveryEntry)
{
    TTopImageList source(nullptr), copy(nullptr);
    CImage32 pixels(4, 4);
    pixels.Fill(0xff0000ffu);
    ASSERT_NE(source.AddImage(pixels), nullptr);
    source.Add()->SetPosition(9, 9);
    // Three entries against the source's two show that the copy loses its old entries instead of
    // gaining more.
    copy.Add();
    copy.Add();
    copy.Add();
    ASSERT_TRUE(copy.AssignFrom(source));
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetImage(0)->image.GetPixel(3, 3), 0xff0000ffu);
    EXPECT_EQ(copy.GetImage(1)->x, 9);
}

}  // namespace top_image_list_test
} // namespace vorn
