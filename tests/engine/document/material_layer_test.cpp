/*
 * Checks that a layer's material items follow what happens to the layer and its document: copying,
 * merging, turning, cropping, resizing, conversion to grey and hit testing. Several tests
 * composite the page before and after an operation and compare pixels, which catches an item that
 * moved differently from the layer's own pixels. Others read item states or the overlay directly.
 * When several items are added, just the last add asks for drawing, and that one draws the earlier
 * items too.
 */
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"
#include "tests/engine/document/material_states.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorn {
namespace material_layer_test {

using test::BuildLayers;
using test::CodedPixels;
using test::Placement;

// Fixes one opaque dark grey for the frames here, so overlay checks can look for a single known
// colour.
TMaterialState Rect(double x0, double y0, double x1, double y1, int fw)
{
    return test::Rect(x0, y0, x1, y1, fw, 0xff202020u);
}

// Takes its size from the document on each call, so after a turn or crop the image has the new
// page size. The background is opaque white.
CImage32 CompositeOf(CMangaDocument& doc)
{
    CImage32 image(doc.width, doc.height);
    TCompositeOptions options;
    options.background = 0xffffffffu;
    doc.compositor->CompositeBand(image, options, 0, 0);
    return image;
}

// Compares the four 8-bit channels one by one and lets each differ by 1, so 0xff808080 and
// 0xff817f80 count as close. The casts to int matter: an unsigned difference would wrap round when
// b is the larger.
bool Close(TBpp32 a, TBpp32 b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 1)
            return false;
    return true;
}

TEST(MaterialLayer, AssignCopiesItemsOnlyWhenTheOtherHasSome)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 40, 30);
    CMangaLayer& a = *doc.GetLayer(0);
    CMangaLayer& b = *doc.GetLayer(1);
    b.materials.AddFrame(Rect(1, 1, 20, 20, 2), true, true);
    ASSERT_TRUE(a.Assign(b, &doc));
    ASSERT_EQ(a.materials.Count(), 1);
    EXPECT_EQ(a.materials.overlay.GetPixel(1, 5), 0xff202020u);

    // A layer counts its items' tiles (none for a frame) but not their overlay.
    const std::int64_t withFrame = a.MemoryUse();
    a.materials.AddBitmap(CodedPixels(6, 4, 30, 40), Placement(5, 5), true);
    EXPECT_EQ(a.MemoryUse() - withFrame, a.materials.Get(1)->MemoryUse());
    EXPECT_GT(a.materials.Get(1)->MemoryUse(), 0);
    a.materials.items.RemoveAt(1);
    // The item was removed from the list directly, so the overlay is drawn again from what is
    // left.
    a.materials.Render();

    b.materials.Clear();
    ASSERT_TRUE(a.Assign(b, &doc));
    EXPECT_EQ(a.materials.Count(), 1) << "a copy from a layer without items keeps its own";
    // Resizing keeps the items on the overlay.
    ASSERT_TRUE(a.Resize(50, 40));
    EXPECT_EQ(a.materials.overlay.width, 50);
    EXPECT_EQ(a.materials.overlay.GetPixel(1, 5), 0xff202020u);
}

TEST(MaterialLayer, MergeDownBakesTheUpperItemsAsTheyShowed)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 48, 32);
    CMangaLayer& lower = *doc.GetLayer(0);
    CMangaLayer& upper = *doc.GetLayer(1);
    lower.store32.Fill(0xff808080u);
    ASSERT_TRUE(upper.store32.FillRect(0, 0, 8, 8, 0xff00ff00u));
    // The offset moves the upper layer's pixels but not its items, which stay at document
    // positions. A merge that shifted both by (3, 2) would fail the comparison below.
    upper.ofsx = 3;
    upper.ofsy = 2;
    upper.materials.AddBitmap(CodedPixels(6, 4, 30, 40), Placement(20, 12), false);
    upper.materials.AddFrame(Rect(30, 4, 44, 28, 3), true, true);
    const CImage32 before = CompositeOf(doc);
    doc.MergeDown(1);
    ASSERT_EQ(doc.LayerCount(), 1);
    const CImage32 after = CompositeOf(doc);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(after.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
    // Guards against both composites lacking the bitmap and so agreeing. Centred on (20, 12), the
    // 6 x 4 image starts at (17, 10), where its pixel (0, 0) must show.
    EXPECT_EQ(after.GetPixel(17, 10), CodedPixels(6, 4, 30, 40).GetPixel(0, 0));
}

TEST(MaterialLayer, TurnsAndMirrorsKeepItemsOnThePage)
{
    const int w = 40;
    const int h = 24;
    // Codes 0 and 1 are quarter turns clockwise and anticlockwise, 2 mirrors left to right, 3
    // mirrors top to bottom, and 4 is a half turn. Each needs a new document, since the operation
    // changes the page in place.
    for (int code = 0; code <= 4; ++code) {
        CMangaDocument doc{nullptr, nullptr};
        BuildLayers(doc, {{kLayer32bpp, 1, -1}}, w, h);
        CMangaLayer& layer = *doc.GetLayer(0);
        ASSERT_TRUE(layer.store32.FillRect(2, 2, 4, 4, 0xff0000ffu));
        layer.materials.AddBitmap(CodedPixels(6, 4, 30, 40), Placement(12, 8), false);
        layer.materials.AddFrame(Rect(20, 4, 36, 20, 2), true, false);
        TMaterialState poly;
        // Axis-aligned edges: the fill's pixel rule for slanted edges is
        // its own and not symmetric under a turn.
        const double corners[6][2] = {{2, 12}, {16, 12}, {16, 16}, {8, 16}, {8, 22}, {2, 22}};
        for (const auto& c : corners)
            poly.points.Push(c[0], c[1]);
        poly.fw = 2;
        poly.color = 0xffff00ffu;
        layer.materials.AddFrame(poly, false, true);
        const CImage32 before = CompositeOf(doc);
        ASSERT_TRUE(doc.RotateOrFlip(code, nullptr));
        // After a quarter turn the page is 24 wide and 40 high, so this image has another shape
        // than the first one.
        const CImage32 after = CompositeOf(doc);
        // Where pixel (x, y) of the page goes.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int tx = x, ty = y;
                // The mapping is written out here independently of the engine. For code 0, the
                // pixel at (2, 2) goes to (24 - 1 - 2, 2) = (21, 2); for code 1 it goes to (2, 40
                // - 1 - 2) = (2, 37).
                switch (code) {
                case 0: tx = h - 1 - y; ty = x; break;
                case 1: tx = y; ty = w - 1 - x; break;
                case 2: tx = w - 1 - x; break;
                case 3: ty = h - 1 - y; break;
                default: tx = w - 1 - x; ty = h - 1 - y; break;
                }
                ASSERT_TRUE(Close(after.GetPixel(tx, ty), before.GetPixel(x, y)))
                    << "code " << code << " at " << x << "," << y << ": " << std::hex << after.GetPixel(tx, ty)
                    << " vs " << before.GetPixel(x, y);
            }
        }
    }
}

TEST(MaterialLayer, CropMovesItemsWithTheCanvas)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 48, 32);
    CMangaLayer& layer = *doc.GetLayer(0);
    ASSERT_TRUE(layer.store32.FillRect(10, 6, 4, 4, 0xff0000ffu));
    layer.materials.AddBitmap(CodedPixels(6, 4, 30, 40), Placement(20, 12), false);
    layer.materials.AddFrame(Rect(24, 2, 44, 28, 2), true, true);
    const CImage32 before = CompositeOf(doc);
    // The rectangle keeps x 5..34 and y 3..22, so it cuts through the frame, whose right side is
    // at 44 and bottom at 28. Items that reach past the new canvas must still draw their remaining
    // part correctly.
    const TRect r(5, 3, 30, 20);
    ASSERT_TRUE(doc.CropOrExtend(r, true, nullptr));
    EXPECT_EQ(layer.materials.overlay.width, 30);
    EXPECT_EQ(layer.materials.overlay.height, 20);
    const CImage32 after = CompositeOf(doc);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            ASSERT_EQ(after.GetPixel(x, y), before.GetPixel(x + r.x, y + r.y)) << x << "," << y;
}

TEST(MaterialLayer, ImageResizeScalesItems)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 40, 30);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.materials.AddBitmap(CodedPixels(6, 4, 30, 40), Placement(10, 8), false);
    layer.materials.AddFrame(Rect(2, 3, 20, 25, 2), true, true);
    // The factors differ, 80 / 40 = 2 across and 45 / 30 = 1.5 down, so swapped axes would show.
    // The bitmap keeps its pixels and takes the factors into mulx and muly.
    ASSERT_TRUE(doc.ResizeImage(80, 45, nullptr));
    const TMaterialState& b = layer.materials.Get(0)->state;
    EXPECT_EQ(b.x, 20);
    EXPECT_EQ(b.y, 12);
    EXPECT_EQ(b.mulx, 2);
    EXPECT_EQ(b.muly, 1.5);
    const TMaterialState& f = layer.materials.Get(1)->state;
    EXPECT_EQ(f.x1, 40);
    EXPECT_EQ(f.y1, 37.5);
    // The frame's corners scale, and 25 * 1.5 = 37.5 is kept unrounded, but the width of its line
    // does not.
    EXPECT_EQ(f.fw, 2);
    EXPECT_EQ(layer.materials.overlay.width, 80);
    EXPECT_EQ(layer.materials.overlay.height, 45);
    // The frame's left edge now runs down x 4..5.
    EXPECT_EQ(layer.materials.overlay.GetPixel(4, 20), 0xff202020u);
}

TEST(MaterialLayer, GreyLayersTakeGreyPictures)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 40, 30);
    CMangaLayer& layer = *doc.GetLayer(0);
    CImage32 red(4, 4);
    red.Fill(0xffff0000u);
    layer.materials.AddBitmap(red, Placement(10, 10), true);
    // Converting the layer changes the stored picture itself and also refreshes the overlay, with
    // no separate call to draw it.
    ASSERT_TRUE(doc.ConvertLayerTo8bpp(&layer, false, nullptr));
    // 19595 * 255 / 65535 = 76 in every colour channel.
    EXPECT_EQ(layer.materials.Get(0)->image.GetPixel(1, 1), 0xff4c4c4cu);
    EXPECT_EQ(layer.materials.overlay.GetPixel(10, 10), 0xff4c4c4cu);
}

TEST(MaterialLayer, LayersAtAPointCountTheirItems)
{
    CMangaDocument doc{nullptr, nullptr};
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}}, 40, 30);
    CImage32 square(4, 4);
    square.Fill(0xff00ff00u);
    doc.GetLayer(0)->materials.AddBitmap(square, Placement(10, 10), true);
    std::vector<int> found;
    // The square covers 8..11 on both axes, so (9, 9) hits it and (20, 20) misses. Nothing was
    // painted on either layer, so the item alone makes layer 0 count.
    EXPECT_TRUE(doc.FindLayersAtPoint(9, 9, false, found));
    EXPECT_EQ(found, std::vector<int>{0});
    found.clear();
    EXPECT_FALSE(doc.FindLayersAtPoint(20, 20, false, found));
}

TEST(MaterialLayer, MovePredicatesFollowTheCurrentItem)
{
    CMangaDocument doc{nullptr, nullptr};
    ASSERT_TRUE(doc.Reset(40, 30));
    EXPECT_FALSE(doc.CanMoveMaterialUp());
    EXPECT_FALSE(doc.CanMoveMaterialDown());
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 40, 30);
    CMangaMaterialList& list = doc.ActiveLayer()->materials;
    EXPECT_FALSE(doc.CanMoveMaterialUp());
    EXPECT_FALSE(doc.CanMoveMaterialDown());
    // A lone item is both first and last, so it can move in neither direction.
    list.AddFrame(Rect(0, 0, 5, 5, 1), true, false);
    EXPECT_FALSE(doc.CanMoveMaterialUp());
    EXPECT_FALSE(doc.CanMoveMaterialDown());
    for (int i = 0; i < 2; ++i)
        list.AddFrame(Rect(0, 0, 5, 5, 1), true, false);
    const struct {
        int current;
        bool up, down;
    } cases[] = {{2, false, true}, {1, true, true}, {0, true, false}};
    // Up means toward the end of the list, where items lie on top. With three items, the last can
    // only go down, the first can only go up and the middle one can do both.
    for (const auto& c : cases) {
        list.items.SelectOnly(c.current);
        EXPECT_EQ(doc.CanMoveMaterialUp(), c.up) << c.current;
        EXPECT_EQ(doc.CanMoveMaterialDown(), c.down) << c.current;
    }
}

}  // namespace material_layer_test
} // namespace vorn
