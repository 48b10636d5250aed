// The support operations of the tip-image, roller and blur renderers, and
// the solid discs of the hard pen.
#include "engine/brush/brush_renderer.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/segment_render.h"
#include "engine/brush/tip_set.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace segment_render_support_test {

// Calls the renderers' helper functions directly on small hand-built brushes, paths, stamps and
// planes, without drawing a stroke, and compares the results with figures that can be worked out
// by hand. Tests that use option slots call SetType first and then override single slots, so the
// remaining slots keep what the type gave them. The slot numbers have a different meaning for each
// brush type. The only global state touched is the script mode, which the blur test puts back.
constexpr double kPi = 3.141592653589793;

TEST(SegmentSupport_Stamp, BoundingBoxScaledMadeEvenPlusTwo)
{
    struct Case {
        int w, h;
        double scale, angle;
        int W, H;
    };
    // At a quarter of pi, 10x4 has a box side of (10 + 4) x 0.7071 = 9.9 both ways, which becomes
    // 10, plus 2 is 12. At scale 1.5 the width 15 goes up to 16, then 18. Size 3x3 shows an odd
    // side going up to 4, then 6.
    for (const Case& c : {Case{10, 4, 1.0, 0.0, 12, 6}, Case{10, 4, 1.0, kPi / 4, 12, 12}, Case{10, 4, 1.5, 0.0, 18, 8},
                          Case{3, 3, 1.0, 0.0, 6, 6}}) {
        int W = 0;
        int H = 0;
        CBrushRenderer::StampBufferSize(c.w, c.h, c.scale, c.angle, W, H);
        EXPECT_EQ(W, c.W) << c.w << "x" << c.h << " " << c.scale << " " << c.angle;
        EXPECT_EQ(H, c.H) << c.w << "x" << c.h << " " << c.scale << " " << c.angle;
    }
}

TEST(SegmentSupport_Direction, PointAndOneHundredthAhead)
{
    CBrushInfo brush;
    TStrokePath path;
    path.SetBrush(&brush);
    // With straight segments the expected points are plain linear interpolation along an L: right
    // from (0, 0) to (10, 0), then on to (10, 10).
    path.spline = false;
    path.samples.resize(3);
    path.samples[1].x = 10.0;
    path.samples[2].x = 10.0;
    path.samples[2].y = 10.0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CBrushRenderer::PathPointAndAhead(path, 0, 0.5, x0, y0, x1, y1);
    EXPECT_DOUBLE_EQ(x0, 5.0);
    EXPECT_NEAR(x1, 5.1, 1e-12);
    // A fraction that wraps past 1 reads the next segment.
    CBrushRenderer::PathPointAndAhead(path, 0, 0.995, x0, y0, x1, y1);
    // 0.995 + 0.01 = 1.005, so the point ahead lies 0.005 into the second segment: x has reached
    // 10 and y is 10 x 0.005 = 0.05. Holding the fraction at 1 would give y = 0.
    EXPECT_NEAR(x0, 9.95, 1e-12);
    EXPECT_NEAR(x1, 10.0, 1e-12);
    EXPECT_NEAR(y1, 0.05, 1e-9);
}

TEST(SegmentSupport_Rotation, AlongAngleAndNoRandom)
{
    CBrushInfo brush;
    brush.SetType(kBrushBitmap); // slots 1 along, 2 angle, 3 random (0)
    double a = 0.7;
    // With the type's own options the incoming direction passes through unchanged.
    CBrushRenderer::RotationAngle(brush, 1, 2, 3, a);
    EXPECT_DOUBLE_EQ(a, 0.7);
    // With slot 1 at 0 the incoming 0.7 is dropped, and 100 in slot 2 alone gives minus half a
    // turn.
    brush.options.value[1] = 0;
    brush.options.value[2] = 100;
    a = 0.7;
    CBrushRenderer::RotationAngle(brush, 1, 2, 3, a);
    EXPECT_DOUBLE_EQ(a, -kPi);
    brush.options.value[3] = 100; // random: at most a half turn either way
    a = 0.0;
    CBrushRenderer::RotationAngle(brush, 1, 2, 3, a);
    // The random part is added to the fixed -pi, so only its distance from -pi can be bounded; the
    // small slack is for rounding.
    EXPECT_LE(std::fabs(a + kPi), kPi + 1e-12);
}

TEST(SegmentSupport_Roller, TipOrderWithoutRandomOrRepeat)
{
    CImage32 image;
    ASSERT_TRUE(image.Resize(2, 2));
    TBrushTipSet tips;
    for (unsigned i = 0; i < 3; ++i)
        tips.SetTip(image, i);
    CBrushInfo brush;
    brush.SetType(kBrushRoller);
    brush.tips = &tips;
    brush.options.value[4] = 0; // repeat off
    brush.options.value[5] = 0; // random off
    CBrushRenderer renderer;
    // Only receives TipAt's second result; its value is not checked.
    double scale = 0.0;
    // Indices 0, 1, 2, then 3 for ever, taken modulo the 3 tips.
    const int expected[] = {0, 1, 2, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(renderer.RollerTipFor(i, 3, brush), tips.TipAt(expected[i], &scale)) << i;
    brush.options.value[4] = 1; // repeat: the index keeps counting
    EXPECT_EQ(renderer.RollerTipFor(4, 3, brush), tips.TipAt(1, &scale));
    // Random wins here although repeat is still on.
    brush.options.value[5] = 1; // random: the stroke's table picks
    EXPECT_EQ(renderer.RollerTipFor(7, 3, brush), tips.TipAt(renderer.randomTable[7] % 3, &scale));
}

TEST(SegmentSupport_Roller, ColourMapAndHueShift)
{
    CBrushInfo brush;
    brush.SetType(kBrushRoller);
    TStrokeDrawParams params;
    params.colour = 0xffff0000u;
    params.colour2 = 0xff0000ffu;
    CBrushRenderer renderer;
    CImage32 stamp;
    ASSERT_TRUE(stamp.Resize(2, 1));
    stamp.SetPixel(0, 0, 0x80000000u); // dark: the foreground, alpha kept
    stamp.SetPixel(1, 0, 0xffffffffu); // light: the background
    renderer.RollerColorize(0, stamp, params, brush);
    EXPECT_EQ(stamp.GetPixel(0, 0), 0x80ff0000u);
    EXPECT_EQ(stamp.GetPixel(1, 0), 0xff0000ffu);

    brush.options.value[0] = 0; // no colour map
    // Red turned by half the hue circle is cyan; grey has no saturation, so turning its hue
    // changes nothing.
    brush.options.value[1] = 50; // +180 degrees
    // RollerColorize rewrites the stamp in place, so both pixels need fresh values before the
    // second call.
    stamp.SetPixel(0, 0, 0xffff0000u);
    stamp.SetPixel(1, 0, 0xff808080u); // grey keeps its colour
    renderer.RollerColorize(0, stamp, params, brush);
    EXPECT_EQ(stamp.GetPixel(0, 0), 0xff00ffffu);
    EXPECT_EQ(stamp.GetPixel(1, 0), 0xff808080u);
}

TEST(SegmentSupport_Blur, SpreadTapsAndScriptFlags)
{
    CBrushInfo brush;
    brush.SetType(kBrushBlur); // amount 40
    CBrushRenderer renderer;
    double spread = 0.0;
    int taps = 0;
    // Both flags start true so that the false results below prove the call wrote them.
    bool render = true;
    bool erase = true;
    renderer.BlurSpread(brush, 32.0, spread, taps, render, erase);
    // 32 / 6 = 5.333, and 40 % of the way from 1 to that is 1 + 4.333 x 0.4 = 2.733.
    EXPECT_NEAR(spread, 1.0 + (32.0 / 6.0 - 1.0) * 0.4, 1e-12);
    EXPECT_EQ(taps, 10);
    EXPECT_FALSE(render);
    EXPECT_FALSE(erase);
    // The mode is global, so it must be restored before the test ends or later tests would run
    // with it set.
    const int oldMode = g_brushScriptMode;
    g_brushScriptMode = 1;
    renderer.SetRendererType(kBrushProgram);
    renderer.SetEraseMode(true);
    renderer.BlurSpread(brush, 32.0, spread, taps, render, erase);
    EXPECT_FALSE(render);
    EXPECT_TRUE(erase);
    g_brushScriptMode = oldMode;
}

TEST(SegmentSupport_Disc, SpansPerRowAndRangeChecks)
{
    TiledImage8 plane;
    ASSERT_TRUE(plane.Resize(64, 64));
    // Radius 12 at (30, 30): row 30 spans trunc(18) .. trunc(42).
    EXPECT_TRUE(FillSolidDisc8(plane, 30.0, 30.0, 12.0, 255, 200, true));
    EXPECT_EQ(plane.GetPixel(18, 30), 200);
    EXPECT_EQ(plane.GetPixel(42, 30), 200);
    EXPECT_EQ(plane.GetPixel(43, 30), 0);
    EXPECT_EQ(plane.GetPixel(30, 18), 0); // c = 0 on the top row: no span
    // One row further in, 11 above the centre, the half width is sqrt(144 - 121) = 4.8, so the
    // centre column is covered.
    EXPECT_EQ(plane.GetPixel(30, 19), 200);
    // Maximum: a weaker second disc changes nothing.
    EXPECT_TRUE(FillSolidDisc8(plane, 30.0, 30.0, 12.0, 255, 100, true));
    EXPECT_EQ(plane.GetPixel(30, 30), 200);
    for (double r : {0.0, -1.0, 1000.5})
        EXPECT_FALSE(FillSolidDisc8(plane, 30.0, 30.0, r, 255, 255, true)) << r;
    // The radius is valid, but the disc ends at x = -88, wholly left of the plane, which also
    // returns false.
    EXPECT_FALSE(FillSolidDisc8(plane, -100.0, 30.0, 12.0, 255, 255, true));

    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(64, 64));
    EXPECT_TRUE(FillSolidDisc1(bits, 0.0, 0.0, 5.0, 1)); // clipped at the corner
    EXPECT_EQ(bits.GetPixel(0, 0) & 1, 1);
    // Row 0 would span -5 to 5; clipping keeps 0 to 5 with the right end included, so 6 stays
    // clear.
    EXPECT_EQ(bits.GetPixel(5, 0) & 1, 1);
    EXPECT_EQ(bits.GetPixel(6, 0) & 1, 0);
}

}  // namespace segment_render_support_test
} // namespace vorn
