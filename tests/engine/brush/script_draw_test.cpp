// The drawing primitives behind the script functions, in both script modes.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace vorn::test {
namespace script_draw_test {

// Sets the script mode for one test and puts it back.
struct TScriptMode {
    int old;
    explicit TScriptMode(int mode) : old(g_brushScriptMode) { g_brushScriptMode = mode; }
    ~TScriptMode() { g_brushScriptMode = old; }
};

void Attach(TStrokeRig& rig, int depth, TiledImage8* selection = nullptr)
{
    rig.depth = depth;
    rig.selection = selection;
    rig.Begin();
}

TEST(ScriptDraw_Rect, ModeZeroPaintsTheTargetOfEachDepth)
{
    TScriptMode mode(0);
    TStrokeRig rig(64, 64);
    Attach(rig, 32);
    rig.renderer.DrawRect(4, 4, 8, 8, 0xff102030u, 255);
    EXPECT_EQ(rig.store32.GetPixel(5, 5), 0xff102030u);
    EXPECT_EQ(rig.store32.GetPixel(12, 5), 0u);
    EXPECT_EQ(rig.renderer.scriptDirty, TRect(4, 4, 8, 8));

    Attach(rig, 8);
    rig.renderer.DrawRect(4, 4, 8, 8, 0xff000000u, 128);
    EXPECT_EQ(rig.store8.GetPixel(5, 5), 128);

    // Alpha is ignored on 1-bit targets: alpha 0 still sets the bits.
    Attach(rig, 1);
    rig.renderer.DrawRect(4, 4, 8, 8, 0xff000000u, 0);
    EXPECT_EQ(rig.store1.GetPixel(5, 5) & 1, 1);
    EXPECT_EQ(rig.store1.GetPixel(3, 5) & 1, 0);
}

TEST(ScriptDraw_Rect, SelectionAndEraseGoThroughTheScratchImage)
{
    TScriptMode mode(0);
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(64, 64));
    ASSERT_TRUE(selection.FillRect(0, 0, 8, 64, 255));
    TStrokeRig rig(64, 64);
    Attach(rig, 32, &selection);
    rig.renderer.DrawRect(4, 4, 8, 8, 0xff102030u, 255);
    EXPECT_EQ(rig.store32.GetPixel(5, 5), 0xff102030u);
    EXPECT_EQ(rig.store32.GetPixel(9, 5), 0u);
    EXPECT_FALSE(rig.renderer.scratch32->HasTiles());

    TStrokeRig eraser(64, 64);
    eraser.store32.Fill(0xff00ff00u);
    Attach(eraser, 32);
    eraser.renderer.SetEraseMode(true);
    eraser.renderer.DrawRect(4, 4, 8, 8, 0xff000000u, 255);
    EXPECT_EQ(eraser.store32.GetPixel(5, 5) >> 24, 0u);
    EXPECT_EQ(eraser.store32.GetPixel(20, 5), 0xff00ff00u);
}

TEST(ScriptDraw_Rect, ModeOneKeepsTheMaximumCoverage)
{
    TScriptMode mode(1);
    TStrokeRig rig(64, 64);
    Attach(rig, 32);
    rig.renderer.DrawRect(0, 0, 10, 10, 0xff000000u, 200);
    rig.renderer.DrawRect(0, 0, 10, 10, 0xff000000u, 128);
    EXPECT_EQ(rig.work.plane8A.GetPixel(5, 5), 200);
    EXPECT_EQ(rig.store32.GetPixel(5, 5), 0u); // nothing in the layer yet
}

TEST(ScriptDraw_Pixel, SelectionScalesOrStopsTheWrite)
{
    TScriptMode mode(0);
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(32, 32));
    selection.SetPixel(1, 1, 255);
    selection.SetPixel(2, 1, 128);
    TStrokeRig rig(64, 64);
    Attach(rig, 8, &selection);
    rig.renderer.PixelSet(1, 1, 0, 0, 0, 255);
    rig.renderer.PixelSet(2, 1, 0, 0, 0, 255);
    rig.renderer.PixelSet(40, 1, 0, 0, 0, 255); // outside the selection image
    EXPECT_EQ(rig.store8.GetPixel(1, 1), 255);
    EXPECT_EQ(rig.store8.GetPixel(2, 1), 128);
    EXPECT_EQ(rig.store8.GetPixel(40, 1), 0);
    // Every call marks its pixel dirty, also the one that wrote nothing.
    EXPECT_TRUE(rig.renderer.scriptDirty.Contains(40, 1));
}

TEST(ScriptDraw_Pixel, ModesAndDepths)
{
    {
        TScriptMode mode(1);
        TStrokeRig rig(16, 16);
        Attach(rig, 32);
        rig.renderer.PixelSet(3, 3, 255, 0, 0, 90);
        rig.renderer.PixelSet(3, 3, 255, 0, 0, 60);
        EXPECT_EQ(rig.work.plane8A.GetPixel(3, 3), 90);
        EXPECT_EQ(rig.store32.GetPixel(3, 3), 0u);
    }
    {
        TScriptMode mode(0);
        TStrokeRig rig(16, 16);
        Attach(rig, 1);
        rig.renderer.PixelSet(3, 3, 10, 10, 10, 255); // dark: set
        rig.renderer.PixelSet(4, 3, 200, 200, 200, 255); // light: clear
        EXPECT_EQ(rig.store1.GetPixel(3, 3) & 1, 1);
        EXPECT_EQ(rig.store1.GetPixel(4, 3) & 1, 0);
        Attach(rig, 32);
        rig.renderer.PixelSet(5, 5, 255, 0, 0, 255);
        EXPECT_EQ(rig.store32.GetPixel(5, 5), 0xffff0000u);
    }
    {
        TScriptMode mode(7); // another mode draws nothing but marks dirty
        TStrokeRig rig(16, 16);
        Attach(rig, 32);
        rig.renderer.PixelSet(5, 5, 255, 0, 0, 255);
        rig.renderer.DrawRect(0, 0, 4, 4, 0xff000000u, 255);
        EXPECT_EQ(rig.Checksum(), TStrokeRig(16, 16).Checksum());
        EXPECT_TRUE(rig.renderer.scriptDirty.Contains(5, 5));
    }
}

TEST(ScriptDraw_Ellipse, DrawsARoundDabIntoTargetOrCoverage)
{
    {
        TScriptMode mode(0);
        TStrokeRig rig(64, 64);
        Attach(rig, 32);
        rig.renderer.DrawEllipseDab(20.5, 20.5, 6.0, 0xff0000ffu, 255, true, 1.0);
        EXPECT_EQ(rig.store32.GetPixel(20, 20), 0xff0000ffu);
        EXPECT_EQ(rig.store32.GetPixel(30, 20), 0u);
        EXPECT_TRUE(rig.renderer.scriptDirty.Contains(14, 14));
    }
    {
        TScriptMode mode(1);
        TStrokeRig rig(64, 64);
        Attach(rig, 8);
        rig.renderer.DrawEllipseDab(20.5, 20.5, 6.0, 0xff0000ffu, 255, false, 1.0);
        EXPECT_EQ(rig.work.plane8A.GetPixel(20, 20), 255); // soft dab, full at the centre
        EXPECT_EQ(rig.store8.GetPixel(20, 20), 0);
    }
    {
        TScriptMode mode(0);
        TStrokeRig rig(64, 64);
        Attach(rig, 1);
        rig.renderer.DrawEllipseDab(32.5, 32.5, 20.0, 0xff000000u, 10, true, 1.0); // solid 1-bit disc
        EXPECT_EQ(rig.store1.GetPixel(32, 32) & 1, 1);
        EXPECT_EQ(rig.store1.GetPixel(32, 50) & 1, 1);
        EXPECT_EQ(rig.store1.GetPixel(32, 55) & 1, 0);
    }
}

// Any int or double a script passes: rectangles whose ends would overflow,
// dabs centred past any store, radii and hardness that are not numbers.
// Whatever is drawn lies inside the target, and so does the dirty area.
TEST(ScriptDraw_Limits, FarAndNotANumberInputStaysInsideTheTarget)
{
    TScriptMode mode(0);
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    TStrokeRig rig(64, 48);
    Attach(rig, 32);
    rig.renderer.DrawRect(INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0xff000000u, 255);
    rig.renderer.DrawRect(INT_MIN, 10, INT_MAX, 4, 0xff000000u, 255);
    rig.renderer.PixelSet(INT_MAX, INT_MIN, 0, 0, 0, 255);
    for (double v : {nan, inf, -inf, 1e300, -1e300, 3e8})
        rig.renderer.DrawEllipseDab(v, v, 5.0, 0xff000000u, 255, false, 1.0);
    rig.renderer.DrawEllipseDab(30.0, 20.0, nan, 0xff000000u, 255, false, 1.0);
    rig.renderer.DrawEllipseDab(30.0, 20.0, 1e8, 0xff000000u, 255, true, 1.0);
    EXPECT_EQ(rig.Checksum(), TStrokeRig(64, 48).Checksum());
    // The far rectangle and the huge dab lie outside; the dirty area is cut
    // to the target all the same.
    EXPECT_TRUE(TRect(0, 0, 64, 48).ContainsRect(rig.renderer.scriptDirty));

    // A rectangle from the left edge to a far right end covers every column
    // of its rows.
    rig.renderer.scriptDirty.Clear();
    rig.renderer.DrawRect(-5, 20, INT_MAX, 2, 0xff000000u, 255);
    EXPECT_EQ(rig.store32.GetPixel(63, 21), 0xff000000u);
    EXPECT_EQ(rig.renderer.scriptDirty, TRect(0, 20, 64, 2));

    // A soft dab's hardness that is not a number is the profile's 1.
    TStrokeRig soft(64, 48);
    TStrokeRig one(64, 48);
    Attach(soft, 32);
    Attach(one, 32);
    soft.renderer.DrawEllipseDab(30.0, 20.0, 8.0, 0xff000000u, 255, false, nan);
    one.renderer.DrawEllipseDab(30.0, 20.0, 8.0, 0xff000000u, 255, false, 1.0);
    EXPECT_NE(soft.Checksum(), TStrokeRig(64, 48).Checksum());
    EXPECT_EQ(soft.Checksum(), one.Checksum());
}

TEST(ScriptDraw_Release, RestoresTheSavedPixelsAndForgetsTheDirtyArea)
{
    TScriptMode mode(0);
    TStrokeRig rig(32, 32);
    rig.store32.Fill(0xff808080u);
    Attach(rig, 32);
    rig.renderer.DrawRect(0, 0, 10, 10, 0xff000000u, 255);
    EXPECT_EQ(rig.store32.GetPixel(1, 1), 0xff000000u);
    rig.renderer.Release();
    EXPECT_EQ(rig.store32.GetPixel(1, 1), 0xff808080u);
    EXPECT_TRUE(rig.renderer.scriptDirty.IsNull());
    EXPECT_FALSE(rig.renderer.ScriptAreaLarge());
}

TEST(ScriptDraw_Cells, AreasWiderThan1000PixelsCountAsLarge)
{
    TScriptMode mode(7);
    TStrokeRig rig(1200, 16);
    Attach(rig, 32);
    rig.renderer.AddDirtyPoint(0, 0);
    EXPECT_FALSE(rig.renderer.ScriptAreaLarge());
    rig.renderer.AddDirtyPoint(1100, 0);
    EXPECT_TRUE(rig.renderer.ScriptAreaLarge());
}

}  // namespace script_draw_test
} // namespace vorn::test
