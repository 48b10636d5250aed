// Polygon and path fills of brush scripts.
#include "stroke_rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::test {
namespace script_fill_test {

// Fills polygons and paths through a brush renderer and checks the resulting pixels, with the
// layer at 32, 8 or 1 bits. A test first sets the global g_brushScriptMode through this guard,
// whose destructor puts the old mode back even when an ASSERT leaves the test early. Attach then
// starts a stroke on the rig, erase or alpha protection is switched on after that, and FillPolygon
// or FillPath runs last. In mode 0 the fill lands in the layer itself; in mode 1 it lands in
// work.plane8A as coverage and the layer stays as it was.
struct TScriptMode {
    int old;
    explicit TScriptMode(int mode) : old(g_brushScriptMode) { g_brushScriptMode = mode; }
    ~TScriptMode() { g_brushScriptMode = old; }
};

// Takes two corners, not a size: Rect(4, 4, 28, 28) is 24 pixels wide. The outline is left open
// after the fourth point, so the tests rely on the fill joining it to the first.
TPointList Rect(double x0, double y0, double x1, double y1)
{
    TPointList l;
    l.Push(x0, y0);
    l.Push(x1, y0);
    l.Push(x1, y1);
    l.Push(x0, y1);
    return l;
}

int CountPixels(const TStrokeRig& rig, std::uint32_t value)
{
    int n = 0;
    for (int y = 0; y < rig.height; ++y)
        for (int x = 0; x < rig.width; ++x)
            n += rig.Pixel(x, y) == value ? 1 : 0;
    return n;
}

void Attach(TStrokeRig& rig, int depth, bool antialias, TiledImage8* selection = nullptr)
{
    rig.depth = depth;
    rig.selection = selection;
    rig.Begin();
    rig.renderer.scriptAntiAlias = antialias;
}

TEST(ScriptFill_Polygon, HoleListIsLeftUnfilledAtEveryDepth)
{
    TScriptMode mode(0);
    // Both lists run in the same direction, so the hole comes from counting crossings: a scanline
    // reaching (15, 15) has passed the left edges at 4 and 10, an even number, and is outside
    // again.
    const std::vector<TPointList> lists = {Rect(4, 4, 28, 28), Rect(10, 10, 20, 20)};
    for (int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        TStrokeRig rig(32, 32);
        Attach(rig, depth, false);
        EXPECT_TRUE(rig.renderer.FillPolygon(lists, 0xff000000u, 255));
        const std::uint32_t ink = depth == 32 ? 0xff000000u : depth == 8 ? 255u : 1u;
        EXPECT_EQ(rig.Pixel(6, 6), ink);
        EXPECT_EQ(rig.Pixel(15, 15), 0u);
        EXPECT_EQ(rig.Pixel(2, 2), 0u);
        EXPECT_EQ(CountPixels(rig, ink), 24 * 24 - 10 * 10);
        // The dirty area is wider than the fill: it spans 2 to 31 where the shape spans 4 to 28.
        EXPECT_EQ(rig.renderer.scriptDirty, TRect(2, 2, 29, 29));
    }
}

TEST(ScriptFill_Polygon, NoFixedLimitOnCrossings)
{
    // A comb of 300 teeth: every scanline through the teeth meets 600 edges.
    TScriptMode mode(0);
    TPointList comb;
    // Tooth i spans x from 2 + 4i to 4 + 4i and starts at row 2; the gap to its right is filled
    // from row 10 down.
    for (int i = 0; i < 300; ++i) {
        comb.Push(2 + 4 * i, 2);
        comb.Push(4 + 4 * i, 2);
        comb.Push(4 + 4 * i, 10);
        comb.Push(6 + 4 * i, 10);
    }
    comb.Push(2 + 4 * 300, 12);
    comb.Push(2, 12);
    TStrokeRig rig(1210, 16);
    Attach(rig, 32, false);
    EXPECT_TRUE(rig.renderer.FillPath(comb, 0xff000000u, 255));
    // Every tooth and every gap-bottom is filled down to the last row.
    int teeth = 0;
    for (int i = 0; i < 300; ++i)
        teeth += rig.Pixel(3 + 4 * i, 5) == 0xff000000u && rig.Pixel(5 + 4 * i, 5) == 0u ? 1 : 0;
    EXPECT_EQ(teeth, 300);
    EXPECT_EQ(rig.Pixel(600, 11), 0xff000000u);
}

TEST(ScriptFill_Polygon, OneBitTakesPixelsHalfCovered)
{
    TScriptMode mode(0);
    TStrokeRig rig(16, 16);
    Attach(rig, 1, true);
    // Columns 4 (3/4 inside) and 10 (1/4 inside).
    EXPECT_TRUE(rig.renderer.FillPath(Rect(3.25, 2, 10.25, 8), 0xff000000u, 255));
    // Pixel 3 spans 3 to 4 and is covered from 3.25 on, 0.75 of it, so its bit is set; pixel 10 is
    // covered for 0.25 and stays clear.
    EXPECT_EQ(rig.Pixel(3, 4), 1u);
    EXPECT_EQ(rig.Pixel(10, 4), 0u);
    EXPECT_EQ(rig.Pixel(9, 4), 1u);
}

TEST(ScriptFill_Polygon, EraseAndProtectAlphaOnAColourLayer)
{
    TScriptMode mode(0);
    TPointList triangle;
    triangle.Push(2, 2);
    triangle.Push(30, 2);
    triangle.Push(2, 30);
    TStrokeRig erase(32, 32);
    erase.store32.Fill(0xff00ff00u);
    Attach(erase, 32, false);
    erase.renderer.SetEraseMode(true);
    EXPECT_TRUE(erase.renderer.FillPath(triangle, 0xffff0000u, 255));
    EXPECT_EQ(erase.Pixel(4, 4) >> 24, 0u);
    EXPECT_EQ(erase.Pixel(28, 28), 0xff00ff00u);

    TStrokeRig protect(32, 32);
    ASSERT_TRUE(protect.store32.FillRect(0, 0, 8, 32, 0xff00ff00u));
    Attach(protect, 32, false);
    protect.renderer.SetProtectAlpha(true);
    EXPECT_TRUE(protect.renderer.FillPath(triangle, 0xffff0000u, 255));
    EXPECT_EQ(protect.Pixel(4, 4), 0xffff0000u);
    // (12, 4) lies inside the triangle, since 12 + 4 is below 32, but right of the 8 opaque
    // columns, so protected alpha keeps it transparent.
    EXPECT_EQ(protect.Pixel(12, 4) >> 24, 0u);
}

TEST(ScriptFill_Polygon, SelectionLimitsTheFill)
{
    TScriptMode mode(0);
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(32, 32));
    ASSERT_TRUE(selection.FillRect(0, 0, 16, 32, 255));
    for (int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        TStrokeRig rig(32, 32);
        Attach(rig, depth, false, &selection);
        EXPECT_TRUE(rig.renderer.FillPath(Rect(4, 4, 28, 28), 0xff000000u, 255));
        EXPECT_NE(rig.Pixel(8, 8), 0u);
        EXPECT_EQ(rig.Pixel(20, 8), 0u);
    }
}

TEST(ScriptFill_Polygon, ModeOneCombinesFillsByMaximum)
{
    TScriptMode mode(1);
    TStrokeRig rig(32, 32);
    Attach(rig, 32, false);
    EXPECT_TRUE(rig.renderer.FillPath(Rect(2, 2, 20, 20), 0xff000000u, 128));
    EXPECT_TRUE(rig.renderer.FillPath(Rect(10, 10, 30, 30), 0xff000000u, 128));
    const TiledImage8& coverage = rig.work.plane8A;
    EXPECT_EQ(coverage.GetPixel(5, 5), 128);
    // (15, 15) lies in both squares: the maximum of 128 and 128 is 128, where adding would reach
    // the top of the range.
    EXPECT_EQ(coverage.GetPixel(15, 15), 128);
    EXPECT_EQ(coverage.GetPixel(25, 25), 128);
    // Mode 1 leaves the layer to the stroke composite.
    EXPECT_EQ(rig.Pixel(15, 15), 0u);
}

TEST(ScriptFill_Polygon, DegenerateAndFarAwayShapes)
{
    TScriptMode mode(0);
    TStrokeRig rig(32, 32);
    Attach(rig, 32, true);
    TPointList two;
    two.Push(1, 1);
    two.Push(20, 20);
    // FillPath returns true for a shape that draws nothing, so the checksum below is what proves
    // the layer untouched.
    EXPECT_TRUE(rig.renderer.FillPath(two, 0xff000000u, 255));
    EXPECT_TRUE(rig.renderer.FillPath(Rect(-100, -100, -50, -50), 0xff000000u, 255));
    EXPECT_TRUE(rig.renderer.FillPath(Rect(1e300, 1e300, 2e300, -1e300), 0xff000000u, 255));
    TPointList nan = Rect(0, 0, 10, 10);
    nan[1].x = std::nan("");
    EXPECT_TRUE(rig.renderer.FillPath(nan, 0xff000000u, 255));
    EXPECT_EQ(rig.Checksum(), TStrokeRig(32, 32).Checksum());
    // Far corners, but the shape holds rows 5 and down of the image.
    EXPECT_TRUE(rig.renderer.FillPath(Rect(1e300, 1e300, -1e300, 5), 0xff000000u, 255));
    EXPECT_EQ(CountPixels(rig, 0xff000000u), 32 * 27);
    // A huge shape covering the image fills it whole.
    EXPECT_TRUE(rig.renderer.FillPath(Rect(-1e9, -1e9, 1e9, 1e9), 0xff000000u, 255));
    EXPECT_EQ(CountPixels(rig, 0xff000000u), 32 * 32);
}

TEST(ScriptFill_Polygon, AntiAliasedEdgesArePartial)
{
    TScriptMode mode(0);
    TStrokeRig rig(16, 16);
    Attach(rig, 8, true);
    EXPECT_TRUE(rig.renderer.FillPath(Rect(2.5, 2, 8, 8), 0xff000000u, 255));
    EXPECT_EQ(rig.Pixel(4, 4), 255u);
    // The edge at 2.5 covers half of column 2, about 128 of 255; the bounds leave room around that
    // value.
    const std::uint32_t edge = rig.Pixel(2, 4);
    EXPECT_GT(edge, 100u);
    EXPECT_LT(edge, 155u);
    EXPECT_EQ(rig.Pixel(1, 4), 0u);
}

}  // namespace script_fill_test
} // namespace vorn::test
