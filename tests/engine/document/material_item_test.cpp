/*
 * Exercises material items and the list that holds them without a document or layer around them.
 * The first group checks one item's geometry: corners, handles, frame rounding, and the mapping
 * from a point back to an image pixel through rotation and scale. The second group checks the
 * list: order, current item, capacity, copying, moving, scaling and greying. Bitmaps carry their
 * own coordinates as colours, so a wrong pixel shows which one was read instead. Adding an item
 * makes it current, which is how the tests reach the item they have just added.
 */
#include "engine/document/material_list.h"

#include "engine/image/image32.h"
#include "engine/support/numeric.h"

#include "tests/engine/document/material_states.h"
#include "tests/support/memory_cap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace vorn {
namespace material_item_test {

using test::Placement;
using test::Rect;

// A bitmap item whose pixel (u, v) is 0xff000000 | (v << 8) | u.
CMangaMaterial& AddCodedBitmap(CMangaMaterialList& list, int w, int h, const TMaterialState& state)
{
    list.AddBitmap(test::CodedPixels(w, h), state, false);
    // The added item is current at this point, so the reference is to the new item even when the
    // list already held others.
    return *list.GetCurrent();
}

// The tolerance absorbs the rounding of sine and cosine: the cosine of kPi / 2 is a tiny nonzero
// double, so a turned corner need not land exactly on a whole number.
void ExpectPoint(const TPointD& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(MaterialItem, CornersCentreAndHandlesOfABitmap)
{
    CMangaMaterialList list;
    // The image is centred on (200, 100) and doubled across only: 100 * 2 / 2 = 100 to each side
    // and 50 / 2 = 25 up and down, which gives x 100..300 and y 75..125.
    CMangaMaterial& item = AddCodedBitmap(list, 100, 50, Placement(200, 100, 2, 1));
    TPointD c[4];
    item.GetCorners(c);
    ExpectPoint(c[0], 100, 75);
    ExpectPoint(c[1], 300, 75);
    ExpectPoint(c[2], 300, 125);
    ExpectPoint(c[3], 100, 125);
    ExpectPoint(item.GetCenter(), 200, 100);
    // Two corners are lowest; the first in corner order wins.
    ExpectPoint(item.GetHandlePoint(), 300, 125);
    // Handles run round the outline with corners at even places and edge midpoints at odd ones: 1
    // is the top edge, 3 the right and 7 the left.
    const TPointList handles = item.GetHandles();
    ASSERT_EQ(handles.Size(), 8u);
    ExpectPoint(handles[1], 200, 75);
    ExpectPoint(handles[3], 300, 100);
    ExpectPoint(handles[7], 100, 100);

    // A positive angle turns clockwise with y pointing down. Corner 0 sits at (-100, -25) from the
    // centre and goes to (25, -100), so it ends at (225, 0).
    item.state.rot = kPi / 2;
    item.GetCorners(c);
    ExpectPoint(c[0], 225, 0);
}

TEST(MaterialItem, FrameGeometry)
{
    CMangaMaterialList list;
    list.AddFrame(Rect(10, 10, 50, 40), true, false);
    CMangaMaterial& rect = *list.GetCurrent();
    ExpectPoint(rect.GetHandlePoint(), 50, 40);
    ExpectPoint(rect.GetCenter(), 30, 25);
    EXPECT_EQ(rect.GetHandles().Size(), 8u);

    TMaterialState poly;
    poly.points.Push(0, 0);
    poly.points.Push(30, 0);
    poly.points.Push(30, 60);
    list.AddFrame(poly, false, false);
    CMangaMaterial& p = *list.GetCurrent();
    TPointD c[4];
    // A polygon has no box of its own: its four corners all come back as zero and it offers no
    // handles, so callers have to work from its points.
    p.GetCorners(c);
    for (const TPointD& corner : c)
        ExpectPoint(corner, 0, 0);
    EXPECT_TRUE(p.GetHandles().Empty());
    // The centre is the mean of the points, (0 + 30 + 30) / 3 and (0 + 0 + 60) / 3, not the middle
    // of the bounding box, which would be (15, 30). The handle point is again the lowest one.
    ExpectPoint(p.GetCenter(), 20, 20);
    ExpectPoint(p.GetHandlePoint(), 30, 60);
}

TEST(MaterialItem, NormalizeFrameOrdersAndRoundsAwayFromZero)
{
    CMangaMaterialList list;
    // Both axes are given in reverse, so the result has to be swapped as well as rounded: 40.5
    // goes to 41 and becomes x1, 10.2 goes to 10 and becomes x0, and likewise 5.5 goes to 6 and
    // 30.4 to 30.
    list.AddFrame(Rect(40.5, 30.4, 10.2, 5.5), true, false);
    CMangaMaterial& rect = *list.GetCurrent();
    rect.NormalizeFrame();
    EXPECT_EQ(rect.state.x0, 10);
    EXPECT_EQ(rect.state.y0, 6);
    EXPECT_EQ(rect.state.x1, 41);
    EXPECT_EQ(rect.state.y1, 30);

    TMaterialState poly;
    // The negative half tells the rounding rules apart: rounding half up would give -2 here,
    // rounding away from zero gives -3.
    poly.points.Push(-2.5, 2.5);
    list.AddFrame(poly, false, false);
    list.GetCurrent()->NormalizeFrame();
    ExpectPoint(list.GetCurrent()->state.points[0], -3, 3);
}

TEST(MaterialItem, HitTestsAndPixelsFromTheTopDown)
{
    CMangaMaterialList list;
    // The start value is neither a valid index nor -1, which proves that a miss writes the index
    // instead of leaving it alone.
    int index = 7;
    EXPECT_FALSE(list.FindItemAt(0, 0, index));
    EXPECT_EQ(index, -1);

    // Lower: 10 x 10 coded bitmap centred on (10, 10), covering 5..14.
    AddCodedBitmap(list, 10, 10, Placement(10, 10));
    // Upper: transparent except its left column, centred on (12, 10).
    CImage32 upper;
    ASSERT_TRUE(upper.Resize(10, 10));
    upper.Fill(0);
    for (int v = 0; v < 10; ++v)
        *upper.PixelPtr(0, v) = 0xff0000ff;
    list.AddBitmap(upper, Placement(12, 10), false);
    list.AddFrame(Rect(0, 0, 30, 30), true, false);

    const struct {
        int x, y;
        bool hit;
        int index;
    } hits[] = {
        {12, 10, true, 2},   // the frame is on top of everything it encloses
        {30, 30, true, 2},   // on the outline counts
        {31, 10, false, -1},
    };
    for (const auto& h : hits) {
        EXPECT_EQ(list.FindItemAt(h.x, h.y, index), h.hit) << h.x << "," << h.y;
        EXPECT_EQ(index, h.index);
    }

    // The frame has no pixels; the upper bitmap's column shows at x 7.
    EXPECT_EQ(list.PixelAt(7, 6, index), 0xff0000ffu);
    EXPECT_EQ(index, 1);
    // Transparent upper pixel: falls through to the coded bitmap (u 4, v 1).
    EXPECT_EQ(list.PixelAt(9, 6, index), 0xff000104u);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.PixelAt(40, 40, index), 0u);
    EXPECT_EQ(index, -1);
}

TEST(MaterialItem, PixelAtUndoesRotationThenScale)
{
    CMangaMaterialList list;
    // 8 x 4 image, doubled across and turned a quarter clockwise about
    // (50.5, 50.5). A point goes back by lx = (py - 50.5) / 2 and
    // ly = 50.5 - px; column trunc(lx) + 4, row trunc(ly) + 2.
    CMangaMaterial& item = AddCodedBitmap(list, 8, 4, Placement(50.5, 50.5, 2, 1, kPi / 2));
    const struct {
        int px, py;
        int u, v;  // -1: outside the image
    } samples[] = {
        {50, 55, 6, 2}, {52, 45, 2, 1}, {49, 57, 7, 3}, {51, 43, 1, 2}, {53, 50, 4, 0},
        {50, 59, -1, -1}, {47, 50, -1, -1},
    };
    // Truncation goes toward zero. For (52, 45), lx is -2.75 and ly is -1.5, giving column -2 + 4
    // = 2 and row -1 + 2 = 1; flooring would give 1 and 0. For (50, 59), lx is 4.25 and the column
    // is 8, one past the last.
    for (const auto& s : samples) {
        const TBpp32 expected =
            s.u < 0 ? 0u : 0xff000000u | static_cast<TBpp32>(s.v << 8) | static_cast<TBpp32>(s.u);
        EXPECT_EQ(item.PixelAt(s.px, s.py), expected) << s.px << "," << s.py;
    }
}

TEST(MaterialList, InsertionOrderCurrentAndCapacity)
{
    CMangaMaterialList list;
    for (int i = 0; i < 3; ++i)
        list.AddFrame(Rect(i, 0, 10, 10), true, false);
    // Inserting at the front shifts the others up by one. The new item becomes the current one and
    // the only one selected.
    list.InsertFrame(0, Rect(99, 0, 10, 10), true, false);
    ASSERT_EQ(list.Count(), 4);
    const double expected[] = {99, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.Get(i)->state.x0, expected[i]);
    EXPECT_EQ(list.items.CurrentIndex(), 0);
    EXPECT_EQ(list.items.SelectedCount(), 1);
    EXPECT_TRUE(list.items.IsSelected(0));

    // An index past the end is brought back to the end, so the fifth item lands at 4. The false
    // flag makes it a polygon frame even though the state describes a rectangle.
    list.InsertFrame(7, Rect(77, 0, 10, 10), false, false);
    EXPECT_EQ(list.Get(4)->state.x0, 77);
    EXPECT_EQ(list.Get(4)->type, kMaterialFramePoly);
    EXPECT_EQ(list.items.CurrentIndex(), 4);

    while (list.CanAdd())
        list.AddFrame(Rect(1, 1, 2, 2), true, false);
    EXPECT_EQ(list.Count(), kMaterialCapacity);
    // Selecting item 3 first makes a refused insert visible: a full list must leave its items, the
    // current index and the size of the selection array as they were.
    list.items.SelectOnly(3);
    list.InsertFrame(0, Rect(5, 5, 6, 6), true, false);
    EXPECT_EQ(list.Count(), kMaterialCapacity);
    EXPECT_EQ(list.Get(0)->state.x0, 99);
    EXPECT_EQ(list.items.CurrentIndex(), 3);
    EXPECT_EQ(list.items.selected.count, kMaterialCapacity);
}

TEST(MaterialList, QueriesOfTheCurrentItem)
{
    CMangaMaterialList list;
    EXPECT_FALSE(list.HasItems());
    EXPECT_FALSE(list.CurrentIsScaled());
    EXPECT_FALSE(list.CurrentIsRotated());
    AddCodedBitmap(list, 4, 4, Placement(0, 0, 1, 1, 0));
    EXPECT_FALSE(list.HasFrames());
    EXPECT_FALSE(list.CurrentIsScaled());
    // One scale factor other than 1 is enough to count as scaled. A rotation that is not a number
    // counts as rotated, so the test for it cannot be a plain greater-than or less-than comparison
    // with zero.
    list.GetCurrent()->state.muly = 0.5;
    list.GetCurrent()->state.rot = std::nan("");
    EXPECT_TRUE(list.CurrentIsScaled());
    EXPECT_TRUE(list.CurrentIsRotated());
    list.AddFrame(Rect(0, 0, 1, 1), true, false);
    EXPECT_TRUE(list.HasFrames());
    // One 128 x 128 tile of image; its levels are all one tile.
    EXPECT_EQ(list.MemoryUse(), list.Get(0)->MemoryUse());
    // One tile of four-byte pixels is 128 * 128 * 4 = 65536 bytes, held in full even for a 4 x 4
    // image. The frame adds nothing to the list's total.
    EXPECT_GE(list.Get(0)->MemoryUse(), 65536);
}

TEST(MaterialList, AssignCopiesItemsInOrder)
{
    CMangaMaterialList source;
    source.ResizeOverlay(64, 48);
    AddCodedBitmap(source, 6, 3, Placement(20, 20, 1.5, 1, 0.25));
    source.AddFrame(Rect(1, 2, 30, 40, 4), true, false);
    TMaterialState poly;
    poly.points.Push(0, 0);
    poly.points.Push(10, 0);
    poly.points.Push(5, 9);
    poly.color = 0xff123456;
    source.AddFrame(poly, false, false);

    CMangaMaterialList copy;
    // The target starts with an item of its own, so the count of 3 below shows that Assign
    // replaces the contents and does not append to them.
    AddCodedBitmap(copy, 2, 2, Placement(1, 1));
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.items.CurrentIndex(), 2);
    EXPECT_EQ(copy.overlay.width, 64);
    EXPECT_EQ(copy.overlay.height, 48);
    for (int i = 0; i < 3; ++i) {
        const CMangaMaterial& a = *source.Get(i);
        const CMangaMaterial& b = *copy.Get(i);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.state.x, b.state.x);
        EXPECT_EQ(a.state.mulx, b.state.mulx);
        EXPECT_EQ(a.state.rot, b.state.rot);
        EXPECT_EQ(a.state.x1, b.state.x1);
        EXPECT_EQ(a.state.fw, b.state.fw);
        EXPECT_EQ(a.state.color, b.state.color);
        EXPECT_EQ(a.state.points.Size(), b.state.points.Size());
        EXPECT_EQ(a.image.width, b.image.width);
        EXPECT_EQ(a.image.height, b.image.height);
    }
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 6; ++u)
            EXPECT_EQ(copy.Get(0)->image.GetPixel(u, v), source.Get(0)->image.GetPixel(u, v));
}

TEST(MaterialList, AssignCopiesALargeItemTileForTile)
{
    // 12000 x 12000: 550 MB as one plain picture, but a few tiles and fill
    // values as the item holds it.
    TiledImage32 pixels;
    ASSERT_TRUE(pixels.Resize(12000, 12000));
    pixels.SetTileFill(40, 50, 0xff00ff00u);
    // The diagonal crosses from tile column 46 to 47 at x 6016 and from tile row 2 to 3 at y 384,
    // so three tiles hold real pixels.
    for (int i = 0; i < 128; ++i)
        pixels.SetPixel(6000 + i, 300 + i, 0xff000000u | static_cast<TBpp32>(i));
    CMangaMaterialList source;
    source.ResizeOverlay(64, 48);
    source.AddBitmapFromTiled(pixels, Placement(20, 20), false);
    ASSERT_EQ(source.Count(), 1);
    CMangaMaterialList copy;
    {
        const ::test::TOneThreadScope oneThread;
        // Room for what a copy allocates besides its tiles (a few MB), far
        // below the plain picture.
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        // A copy that went through one plain picture would need about 550 MB and could not fit
        // under the cap. The block ends right after the copy, so the checks below run outside it.
        copy.Assign(source);
    }
    ASSERT_EQ(copy.Count(), 1);
    const TiledImage32& image = copy.Get(0)->image;
    ASSERT_EQ(image.width, 12000);
    ASSERT_EQ(image.height, 12000);
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{
             {0, 0}, {40 * 128 + 5, 50 * 128 + 7}, {6000, 300}, {6100, 400}, {6100, 300}, {11999, 11999}})
        EXPECT_EQ(image.GetPixel(x, y), pixels.GetPixel(x, y)) << x << ", " << y;
    // Equal memory use shows that the copy did not turn fill values into full tiles.
    EXPECT_EQ(copy.Get(0)->MemoryUse(), source.Get(0)->MemoryUse());
}

TEST(MaterialList, OffsetAndScaleMoveEveryKind)
{
    CMangaMaterialList list;
    list.ResizeOverlay(1001, 999);
    AddCodedBitmap(list, 4, 4, Placement(10, 20, 1, 2, 0.5));
    list.AddFrame(Rect(1, 2, 3, 4, 5), true, false);
    TMaterialState poly;
    poly.points.Push(6, 8);
    list.AddFrame(poly, false, false);

    // Moving shifts positions and points and gives the overlay its new size; scale, rotation and
    // frame width stay as they are.
    list.OffsetItems(10, -2, 300, 200);
    EXPECT_EQ(list.overlay.width, 300);
    EXPECT_EQ(list.overlay.height, 200);
    EXPECT_EQ(list.Get(0)->state.x, 20);
    EXPECT_EQ(list.Get(0)->state.y, 18);
    EXPECT_EQ(list.Get(0)->state.muly, 2);
    EXPECT_EQ(list.Get(0)->state.rot, 0.5);
    EXPECT_EQ(list.Get(1)->state.x0, 11);
    EXPECT_EQ(list.Get(1)->state.x1, 13);
    EXPECT_EQ(list.Get(1)->state.y1, 2);
    EXPECT_EQ(list.Get(1)->state.fw, 5);
    ExpectPoint(list.Get(2)->state.points[0], 16, 6);

    // Odd sizes make the halves fall between whole numbers: 500.5 becomes 501 and 499.5 becomes
    // 500. Item coordinates are not rounded, so x1 goes from 13 to 6.5.
    list.ResizeOverlay(1001, 999);
    list.ScaleItems(0.5, 0.5);
    EXPECT_EQ(list.overlay.width, 501);
    EXPECT_EQ(list.overlay.height, 500);
    EXPECT_EQ(list.Get(0)->state.x, 10);
    EXPECT_EQ(list.Get(0)->state.muly, 1);
    EXPECT_EQ(list.Get(1)->state.x1, 6.5);
    ExpectPoint(list.Get(2)->state.points[0], 8, 3);
}

TEST(MaterialList, GreyBitmapsKeepsAlphaAndFillsEveryTile)
{
    CMangaMaterialList list;
    CImage32 pixels;
    ASSERT_TRUE(pixels.Resize(200, 10));
    pixels.Fill(0);
    *pixels.PixelPtr(3, 4) = 0x80ff0000;  // red at half alpha
    list.AddBitmap(pixels, Placement(0, 0), false);
    list.AddFrame(Rect(0, 0, 1, 1), true, false);
    // The image is 200 wide and so spans two tiles, the second wholly transparent. Greying leaves
    // every tile allocated, that one included, and the frame in the list takes no part.
    list.GreyBitmaps();
    const CMangaMaterial& item = *list.Get(0);
    for (int i = 0; i < item.image.tileCount; ++i)
        EXPECT_NE(item.image.tiles[i], nullptr);
    // 19595 * 255 / 65535 = 76.
    EXPECT_EQ(item.image.GetPixel(3, 4), 0x804c4c4cu);
}

}  // namespace material_item_test
} // namespace vorn
