// The patch list between view and widget: bounds, the bound of 32 and the
// collapse that keeps every image's changes when it is reached.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "engine/view/paint_patches.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vorn {
namespace paint_patches_test {

TEST(PaintPatchListTest, EmptyListAndBounds)
{
    TPaintPatchList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Bounds().IsNull());
    EXPECT_EQ(list.FirstImage(), nullptr);

    CImage32 image(40, 30);
    list.Add(&image, 0, 0, 10, 10);
    list.Add(&image, 20, 5, 5, 5);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Bounds(), TRect(0, 0, 25, 10));
    EXPECT_EQ(list.FirstImage(), &image);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Past 32 patches nothing is lost: the list becomes one whole-image patch
// per image named so far, in the order first named, and stays bounded.
TEST(PaintPatchListTest, OverflowCollapsesToWholeImages)
{
    CImage32 display(200, 100);
    CImage32 ruler(200, 20);
    TPaintPatchList list;
    for (int i = 0; i < 32; ++i)
        list.Add(&display, i, i, 2, 2);
    EXPECT_EQ(list.Count(), 32);
    list.Add(&ruler, 150, 3, 4, 4);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0).image, &display);
    EXPECT_EQ(TRect(list.Get(0).x, list.Get(0).y, list.Get(0).width, list.Get(0).height), TRect(0, 0, 200, 100));
    EXPECT_EQ(list.Get(1).image, &ruler);
    EXPECT_EQ(TRect(list.Get(1).x, list.Get(1).y, list.Get(1).width, list.Get(1).height), TRect(0, 0, 200, 20));
    for (int i = 0; i < 100; ++i)
        list.Add(&display, i, 0, 1, 1);
    EXPECT_LE(list.Count(), TPaintPatchList::kMaxPatches);
    EXPECT_TRUE(list.Bounds().ContainsRect(TRect(0, 0, 200, 100)));
}

// Each patch is painted from its own image, not from the first one.
TEST(PaintPatchListTest, EachPatchPaintsFromItsOwnImage)
{
    CImageView first(20, 20);
    ASSERT_TRUE(first.FillRect(0, 0, 20, 20, 0xffff0000u));
    CImage32 second(20, 20);
    ASSERT_TRUE(second.FillRect(0, 0, 20, 20, 0xff0000ffu));
    TPaintPatchList list;
    list.Add(&first, 0, 0, 10, 10);
    list.Add(&second, 10, 10, 10, 10);

    QImage screen(20, 20, QImage::Format_RGB32);
    screen.fill(0xff000000u);
    {
        QPainter painter(&screen);
        PaintPatches(&painter, list);
    }
    EXPECT_EQ(screen.pixel(2, 2) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(screen.pixel(15, 15) & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(screen.pixel(15, 2) & 0xffffffu, 0u);
    PaintPatches(nullptr, list);
}

}  // namespace paint_patches_test
} // namespace vorn
