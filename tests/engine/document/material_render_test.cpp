#include "engine/document/material_list.h"

#include "engine/image/image32.h"
#include "engine/image/tile_memory.h"
#include "engine/support/numeric.h"

#include "tests/engine/document/material_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vorn {
namespace material_render_test {

using test::CodedPixels;
using test::Placement;

CImage32 Uniform(int w, int h, TBpp32 colour)
{
    CImage32 pixels;
    EXPECT_TRUE(pixels.Resize(w, h));
    pixels.Fill(colour);
    return pixels;
}

// Rectangles green, to tell them from the bitmaps.
TMaterialState Rect(double x0, double y0, double x1, double y1, int fw)
{
    return test::Rect(x0, y0, x1, y1, fw, 0xff00ff00);
}

bool CloseColour(TBpp32 a, TBpp32 b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance)
            return false;
    return true;
}

bool LevelIsEmpty(const TiledImage32& level)
{
    for (int i = 0; i < level.tileCount; ++i)
        if (level.tiles[i] || level.fills[i] != 0)
            return false;
    return true;
}

TEST(MaterialRender, IdentityPlacementIsAPlainBlitAtTheWholePixelCentre)
{
    CMangaMaterialList list;
    list.ResizeOverlay(40, 30);
    // Centre (10.7, -0.2) floors to (10, -1); a 5 x 5 image starts 2 before it.
    list.AddBitmap(CodedPixels(5, 5), Placement(10.7, -0.2), true);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int u = x - 8;
            const int v = y + 3;
            const TBpp32 expected = u >= 0 && u < 5 && v >= 0 && v < 5
                                        ? 0xff000000u | static_cast<TBpp32>(v << 8) | static_cast<TBpp32>(u)
                                        : 0u;
            ASSERT_EQ(list.overlay.GetPixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(MaterialRender, QuarterTurnPlacesEachPixelTurned)
{
    CMangaMaterialList list;
    list.ResizeOverlay(64, 64);
    // Image (u, v) of a 6 x 4 image turned clockwise about (30, 30) covers
    // the pixel (30 - (v - 2) - 1, 30 + (u - 3)).
    list.AddBitmap(CodedPixels(6, 4), Placement(30, 30, 1, 1, kPi / 2), true);
    for (int v = 0; v < 4; ++v) {
        for (int u = 0; u < 6; ++u) {
            const TBpp32 expected = 0xff000000u | static_cast<TBpp32>(v << 8) | static_cast<TBpp32>(u);
            const TBpp32 got = list.overlay.GetPixel(30 - (v - 2) - 1, 30 + (u - 3));
            EXPECT_TRUE(CloseColour(got, expected, 1)) << u << "," << v << " got " << std::hex << got;
        }
    }
    EXPECT_EQ(list.overlay.GetPixel(32, 30), 0u);
    EXPECT_EQ(list.overlay.GetPixel(30, 33), 0u);
}

TEST(MaterialRender, ShrunkenBitmapsCoverTheirPlacedArea)
{
    // Reduced levels are drawn larger by their factor, so the area stays.
    const double scales[] = {0.5, 0.3, 0.2};
    for (double s : scales) {
        CMangaMaterialList list;
        list.ResizeOverlay(256, 256);
        list.AddBitmap(Uniform(128, 128, 0xffff0000), Placement(128, 128, s, s), true);
        const int half = static_cast<int>(64 * s);
        EXPECT_EQ(list.overlay.GetPixel(128, 128), 0xffff0000u) << s;
        EXPECT_TRUE(CloseColour(list.overlay.GetPixel(128 - half + 2, 128 + half - 2), 0xffff0000u, 0)) << s;
        EXPECT_EQ(list.overlay.GetPixel(128 - half - 2, 128), 0u) << s;
        EXPECT_EQ(list.overlay.GetPixel(128, 128 + half + 2), 0u) << s;
    }
}

TEST(MaterialRender, LaterItemsAreOnTop)
{
    CMangaMaterialList list;
    list.ResizeOverlay(40, 40);
    list.AddBitmap(Uniform(10, 10, 0xffff0000), Placement(10, 10), false);
    list.AddBitmap(Uniform(10, 10, 0xff0000ff), Placement(14, 10), true);
    EXPECT_EQ(list.overlay.GetPixel(6, 10), 0xffff0000u);
    EXPECT_EQ(list.overlay.GetPixel(12, 10), 0xff0000ffu);
    EXPECT_EQ(list.overlay.GetPixel(18, 10), 0xff0000ffu);
}

TEST(MaterialRender, FramesPaintTheirBandInside)
{
    const TBpp32 green = 0xff00ff00;
    // Both corner orders of one rectangle, and a polygon listed both ways.
    TMaterialState clockwise;
    TMaterialState counter;
    const double pts[4][2] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
    for (int i = 0; i < 4; ++i) {
        clockwise.points.Push(pts[i][0], pts[i][1]);
        counter.points.Push(pts[3 - i][0], pts[3 - i][1]);
    }
    clockwise.fw = counter.fw = 3;
    clockwise.color = counter.color = green;
    struct TCase {
        const char* name;
        TMaterialState state;
        bool isRect;
    } cases[] = {
        {"rect", Rect(10, 10, 50, 40, 3), true},
        {"rect reversed", Rect(50, 40, 10, 10, 3), true},
        {"polygon clockwise", clockwise, false},
        {"polygon counter-clockwise", counter, false},
    };
    for (const TCase& c : cases) {
        CMangaMaterialList list;
        list.ResizeOverlay(64, 64);
        list.AddFrame(c.state, c.isRect, true);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool outer = x >= 10 && x < 50 && y >= 10 && y < 40;
                const bool inner = x >= 13 && x < 47 && y >= 13 && y < 37;
                ASSERT_EQ(list.overlay.GetPixel(x, y), outer && !inner ? green : 0u)
                    << c.name << " at " << x << "," << y;
            }
        }
    }

    TMaterialState two;
    two.points.Push(0, 0);
    two.points.Push(30, 30);
    two.fw = 3;
    CMangaMaterialList list;
    list.ResizeOverlay(64, 64);
    list.AddFrame(two, false, true);
    EXPECT_TRUE(LevelIsEmpty(list.overlay));
}

// What an item's drawing is charged must hold every pixel it changes, and
// not much more, wherever the item lies and however it is placed.
TEST(MaterialRender, DrawnAreaHoldsEveryPixelAnItemChanges)
{
    TMaterialState poly;
    for (const auto& p : {TPointD{20, 5}, TPointD{90, 40}, TPointD{60, 110}, TPointD{5, 70}})
        poly.points.Push(p.x, p.y);
    poly.fw = 6;
    poly.color = 0xff00ff00;
    struct TCase {
        const char* name;
        EMaterialType type;
        TMaterialState state;
    } cases[] = {
        {"picture in place", kMaterialBitmap, Placement(40, 50)},
        {"picture scaled", kMaterialBitmap, Placement(60, 60, 2.5, 1.5)},
        {"picture turned", kMaterialBitmap, Placement(60, 60, 1.2, 1.2, 0.7)},
        {"picture mirrored", kMaterialBitmap, Placement(60, 60, -1.5, 1.0, 2.0)},
        {"picture shrunk", kMaterialBitmap, Placement(30, 30, 0.2, 0.3)},
        {"picture over the edge", kMaterialBitmap, Placement(120, -5, 3.0, 3.0, 0.3)},
        {"picture scaled past the overlay", kMaterialBitmap, Placement(64, 64, 4000.0, 4000.0, 0.1)},
        {"frame", kMaterialFrameRect, Rect(10, 20, 100, 90, 4)},
        {"frame over the edge", kMaterialFrameRect, Rect(-30, 100, 60, 200, 12)},
        {"polygon frame", kMaterialFramePoly, poly},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMangaMaterialList list;
        list.ResizeOverlay(128, 128);
        if (c.type == kMaterialBitmap)
            list.AddBitmap(Uniform(24, 16, 0xffff0000), c.state, true);
        else
            list.AddFrame(c.state, c.type == kMaterialFrameRect, true);
        int changed = 0;
        int x0 = 128, y0 = 128, x1 = -1, y1 = -1;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (list.overlay.GetPixel(x, y) != 0) {
                    ++changed;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        ASSERT_GT(changed, 0);
        const std::int64_t area = list.DrawnArea(*list.Get(0));
        EXPECT_GE(area, changed);
        EXPECT_LE(area, std::int64_t{x1 - x0 + 1 + 2 * (c.state.fw + 2)} * (y1 - y0 + 1 + 2 * (c.state.fw + 2)));
    }

    CMangaMaterialList list;
    list.ResizeOverlay(128, 128);
    list.AddFrame(Rect(200, 10, 300, 90, 4), true, true);
    EXPECT_EQ(list.DrawnArea(*list.Get(0)), 0) << "beyond the overlay";
}

// An item the charge refuses stays in the list and leaves the overlay alone;
// the items after it are still asked.
TEST(MaterialRender, RenderChargedLeavesRefusedItemsUndrawnButListed)
{
    CMangaMaterialList list;
    list.ResizeOverlay(64, 64);
    list.AddBitmap(Uniform(10, 10, 0xffff0000), Placement(10, 10), false);
    list.AddBitmap(Uniform(10, 10, 0xff0000ff), Placement(30, 30), false);
    list.AddFrame(Rect(40, 40, 60, 60, 2), true, false);
    std::vector<std::int64_t> asked;
    const bool all = list.RenderCharged([&](std::int64_t pixels) {
        asked.push_back(pixels);
        return asked.size() != 2;
    });
    EXPECT_FALSE(all);
    ASSERT_EQ(asked.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(asked[static_cast<std::size_t>(i)], list.DrawnArea(*list.Get(i)));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.overlay.GetPixel(10, 10), 0xffff0000u);
    EXPECT_EQ(list.overlay.GetPixel(30, 30), 0u);
    EXPECT_EQ(list.overlay.GetPixel(41, 50), 0xff00ff00u);

    // A charge that takes everything draws what Render draws.
    EXPECT_TRUE(list.RenderCharged([](std::int64_t) { return true; }));
    EXPECT_EQ(list.overlay.GetPixel(30, 30), 0xff0000ffu);
}

// However many items a list holds, one drawing walks no more than its
// allowance: on a 1024 x 1024 overlay, 32 overlays' worth. Forty frames over
// the whole overlay draw the first 32; the rest stay listed.
TEST(MaterialRender, RenderDrawsNoMoreThanTheOverlaysAllowance)
{
    CMangaMaterialList list;
    list.ResizeOverlay(1024, 1024);
    ASSERT_EQ(MaterialDrawAllowance(1024, 1024), std::int64_t{32} * 1024 * 1024);
    for (int i = 0; i < 40; ++i)
        list.AddFrame(test::Rect(0, 0, 1024, 1024, 2, 0xff000000u | static_cast<TBpp32>(i)), true, false);
    list.Render();
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list.overlay.GetPixel(0, 500), 0xff00001fu);

    // The quick redraw while dragging shows the pictures Render shows: a
    // small one after 31 overlays' worth of frames, none after 32.
    for (const int frames : {31, 32}) {
        SCOPED_TRACE(frames);
        CMangaMaterialList dragged;
        dragged.ResizeOverlay(1024, 1024);
        for (int i = 0; i < frames; ++i)
            dragged.AddFrame(test::Rect(0, 0, 1024, 1024, 2), true, false);
        dragged.AddBitmap(Uniform(10, 10, 0xffff0000), Placement(100, 100), false);
        const TBpp32 shown = frames == 31 ? 0xffff0000u : 0u;
        dragged.Render();
        EXPECT_EQ(dragged.overlay.GetPixel(100, 100), shown);
        dragged.RenderForZoom(1.0);
        EXPECT_EQ(dragged.overlay.GetPixel(100, 100), shown);
    }
}

// A copy of a list takes its overlay and levels as they are, not drawn
// again: items the original left out stay out of the copy too.
TEST(MaterialRender, AssignCopiesTheOverlayAsDrawn)
{
    CMangaMaterialList list;
    list.ResizeOverlay(256, 256);
    list.AddBitmap(Uniform(40, 40, 0xffff0000), Placement(50, 50), false);
    list.AddBitmap(Uniform(40, 40, 0xff0000ff), Placement(150, 150), false);
    int asked = 0;
    (void)list.RenderCharged([&asked](std::int64_t) { return ++asked != 2; });
    CMangaMaterialList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    for (int y = 0; y < 256; y += 3)
        for (int x = 0; x < 256; x += 3)
            ASSERT_EQ(copy.overlay.GetPixel(x, y), list.overlay.GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(copy.overlay.GetPixel(150, 150), 0u);
    for (int n = 0; n < kReducedLevelCount; ++n) {
        ASSERT_NE(copy.levels.levels[n], nullptr);
        ASSERT_EQ(copy.levels.levels[n]->width, list.levels.levels[n]->width);
        EXPECT_EQ(copy.levels.levels[n]->GetPixel(50 >> (n + 1), 50 >> (n + 1)),
                  list.levels.levels[n]->GetPixel(50 >> (n + 1), 50 >> (n + 1)))
            << n;
    }
}

TEST(MaterialRender, LevelsFollowTheOverlay)
{
    CMangaMaterialList list;
    list.ResizeOverlay(300, 300);
    list.Render();
    for (const TiledImage32* level : list.levels.levels)
        EXPECT_TRUE(LevelIsEmpty(*level));
    list.AddBitmap(Uniform(40, 40, 0xffffffff), Placement(100, 100), true);
    EXPECT_EQ(list.levels.levels[0]->GetPixel(50, 50), 0xffffffffu);
    EXPECT_EQ(list.levels.levels[1]->GetPixel(25, 25), 0xffffffffu);
    list.Clear();
    EXPECT_TRUE(LevelIsEmpty(list.overlay));
    EXPECT_TRUE(LevelIsEmpty(*list.levels.levels[0]));
}

TEST(MaterialRender, RenderForZoomRedrawsOneLevelAndTheNext)
{
    CMangaMaterialList list;
    list.ResizeOverlay(512, 512);
    list.AddFrame(Rect(0, 0, 500, 500, 4), true, false);
    list.AddBitmap(Uniform(32, 32, 0xff0000ff), Placement(100, 100), true);
    ASSERT_EQ(list.overlay.GetPixel(1, 250), 0xff00ff00u);

    // At zoom 1 level 0 keeps the bitmap only.
    list.GetCurrent()->state.x = 200;
    list.RenderForZoom(1.0);
    EXPECT_EQ(list.overlay.GetPixel(1, 250), 0u);
    EXPECT_EQ(list.overlay.GetPixel(200, 100), 0xff0000ffu);
    EXPECT_EQ(list.overlay.GetPixel(100, 100), 0u);
    EXPECT_EQ(list.levels.levels[0]->GetPixel(100, 50), 0xff0000ffu);  // level 1 follows
    EXPECT_EQ(list.levels.levels[1]->GetPixel(25, 25), 0xff0000ffu);   // level 2 keeps the old place

    // At zoom 0.3 levels 1 and 2 change, level 0 stays.
    list.Render();
    list.GetCurrent()->state.x = 300;
    list.RenderForZoom(0.3);
    EXPECT_EQ(list.overlay.GetPixel(200, 100), 0xff0000ffu);
    EXPECT_EQ(list.levels.levels[0]->GetPixel(150, 50), 0xff0000ffu);
    EXPECT_EQ(list.levels.levels[0]->GetPixel(100, 50), 0u);
    EXPECT_EQ(list.levels.levels[1]->GetPixel(75, 25), 0xff0000ffu);
    EXPECT_EQ(list.levels.levels[2]->GetPixel(25, 12), 0xff0000ffu);  // level 3 keeps the old place

    // At a tiny zoom only level 7 is redrawn: the frame leaves it, and the
    // bitmap, a quarter pixel across there, crosses no pixel centre.
    ASSERT_FALSE(LevelIsEmpty(*list.levels.levels[6]));
    const TBpp32 level6 = list.levels.levels[5]->GetPixel(3, 1);
    list.RenderForZoom(0.005);
    EXPECT_TRUE(LevelIsEmpty(*list.levels.levels[6]));
    EXPECT_EQ(list.levels.levels[5]->GetPixel(3, 1), level6);
    EXPECT_EQ(list.overlay.GetPixel(200, 100), 0xff0000ffu);
}

// The view's quick redraw of a picture of one colour grown past the largest
// canvas: its levels take fill values, not a tile per position (13,924 at
// level 1 here), and the next level follows.
TEST(MaterialRender, RenderForZoomOfAGrownFlatPictureMakesNoTiles)
{
    CMangaMaterialList list;
    list.ResizeOverlay(30000, 30000);
    list.AddBitmap(Uniform(8, 8, 0xff2050a0u), Placement(15000, 15000, 5000, 5000), false);
    list.RenderForZoom(0.3);
    const TiledImage32& level1 = *list.levels.levels[0];
    const TiledImage32& level2 = *list.levels.levels[1];
    for (const TiledImage32* level : {&level1, &level2}) {
        EXPECT_EQ(AllocatedTiles(*level), 0);
        for (const auto& [x, y] : {std::pair{0, 0}, {level->width - 1, level->height - 1}, {level->width / 2, 7}})
            EXPECT_EQ(level->GetPixel(x, y), 0xff2050a0u) << x << ", " << y;
    }
}

}  // namespace material_render_test
} // namespace vorn
