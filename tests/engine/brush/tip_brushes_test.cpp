// The tip transform and its samplers, the bitmap and scatter brushes, the
// roller and the brush preview.
#include "stroke_rig.h"

#include "engine/brush/brush_preview.h"
#include "engine/brush/brush_tip.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tip_set.h"
#include "engine/brush/tip_transform.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::test {
namespace tip_brushes_test {

// A tip whose every pixel differs: opaque, colour from its position.
CImage32 PatternTip(int w, int h)
{
    // Resize is checked with EXPECT because the fatal ASSERT macros return void and cannot be used
    // in a function that returns an image. A failed Resize marks the test as failed but still runs
    // the loop.
    CImage32 tip;
    EXPECT_TRUE(tip.Resize(w, h));
    // Each channel stays a byte as long as the index does not pass 28: 28 * 9 = 252, while 29 * 9
    // = 261 would carry into the next channel and break the rule that no two pixels match. The 20
    // by 20 tip used below peaks at 171.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tip.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 9) << 16 | static_cast<TBpp32>(y * 9) << 8 | 40u);
    return tip;
}

CImage32 SolidTip(int w, int h, TBpp32 colour)
{
    CImage32 tip;
    EXPECT_TRUE(tip.Resize(w, h));
    (void)tip.FillRect(0, 0, w, h, colour);
    return tip;
}

TEST(TipTransform_Rotate, IdentityCopiesWithAHalfPixelShift)
{
    CImage8 src;
    ASSERT_TRUE(src.Resize(8, 8));
    // Steps of 30 per column and 1 per row keep all 64 values distinct and inside a byte: the
    // largest is 7 * 30 + 7 = 217. An image copied with a shift or with its axes swapped therefore
    // cannot pass.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.SetPixelFast(x, y, static_cast<TBpp8>(x * 30 + y));
    CImage8 dst;
    ASSERT_TRUE(dst.Resize(8, 8));
    // Angle 0, scale 1 and no filtering about the pivot (4, 4) must map each pixel to itself, so
    // this comparison is exact.
    RotateScaleImage8(dst, src, 0.0, 1.0, false, 0, 0, 8, 8, 4, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(*dst.ConstPixelPtr(x, y), *src.ConstPixelPtr(x, y));
    // Bilinear at the pixel's own position plus half a pixel mixes
    // neighbours: strictly between the pixel and its right neighbour.
    RotateScaleImage8(dst, src, 0.0, 1.0, true, 0, 0, 8, 8, 4, 4);
    // The source holds 93 at (3, 3), 123 and 94 beside and below it, and 124 at (4, 4). Half a
    // pixel on both axes averages them to about 108, well inside the two bounds.
    const int v = *dst.ConstPixelPtr(3, 3);
    EXPECT_GT(v, *src.ConstPixelPtr(3, 3));
    EXPECT_LT(v, *src.ConstPixelPtr(4, 4));

    // A quarter turn: the tip's content turns the other way in image space.
    CImage8 bar;
    // An odd side gives the bar a true middle at 4, so row 4 turns onto column 4 about the pivot
    // (4, 4) without a half-pixel offset.
    ASSERT_TRUE(bar.Resize(9, 9));
    for (int x = 0; x < 9; ++x)
        bar.SetPixelFast(x, 4, 255);
    CImage8 turned;
    ASSERT_TRUE(turned.Resize(9, 9));
    RotateScaleImage8(turned, bar, 3.141592653589793 / 2, 1.0, false, 0, 0, 9, 9, 4, 4);
    int column = 0;
    for (int y = 0; y < 9; ++y)
        column += *turned.ConstPixelPtr(4, y) == 255 ? 1 : 0;
    // Eight of nine leaves room for one end pixel lost to rounding, as the quarter turn is not
    // exact in a double.
    EXPECT_GE(column, 8);
}

TEST(TipTransform_Sample, EdgesAndTransparency)
{
    CImage8 one;
    ASSERT_TRUE(one.Resize(2, 2));
    for (int i = 0; i < 4; ++i)
        one.SetPixelFast(i % 2, i / 2, 200);
    TBpp8 v = 1;
    // Positions are fixed point with 16 fraction bits, so 65536 is one pixel. Exactly one pixel
    // left of the image is still accepted; a single unit further is not.
    EXPECT_TRUE(SampleBilinearImage8(one, -65536, 0, v));
    EXPECT_FALSE(SampleBilinearImage8(one, -65537, 0, v));
    EXPECT_EQ(v, 0);
    // Two whole pixels equals the width, the first refused position on the right. The left side
    // reaches out a full pixel while the right side stops at the width.
    EXPECT_FALSE(SampleBilinearImage8(one, 2 << 16, 0, v));
    EXPECT_TRUE(SampleBilinearImage8(one, 0, 0, v));
    EXPECT_EQ(v, 200);

    CImage32 clear;
    ASSERT_TRUE(clear.Resize(2, 2));
    (void)clear.FillRect(0, 0, 2, 2, 0);
    TBpp32 c = 1;
    // Half a pixel on both axes gives the four pixels equal weight.
    SampleBilinearImage32At(clear, 1 << 15, 1 << 15, c);
    EXPECT_EQ(c, 0u);
    // Half transparent, half red: the colour stays red, not darkened.
    clear.SetPixel(0, 0, 0xffff0000u);
    clear.SetPixel(0, 1, 0xffff0000u);
    // Two of the four pixels are opaque red, so alpha lands near 127. Averaging the plain channels
    // would halve the red as well; 0xff is only reached when the colour is weighted by alpha.
    SampleBilinearImage32At(clear, 1 << 15, 1 << 15, c);
    EXPECT_EQ(c & 0x00ffffffu, 0x00ff0000u);
    EXPECT_GT(c >> 24, 100u);
    EXPECT_LT(c >> 24, 155u);

    // Wrapping: one pixel right of the last column reads the first.
    CImage8 ramp;
    ASSERT_TRUE(ramp.Resize(4, 1));
    for (int x = 0; x < 4; ++x)
        ramp.SetPixelFast(x, 0, static_cast<TBpp8>(x * 50));
    // The columns hold 0, 50, 100 and 150. Position 4 wraps to column 0 and position -1 wraps to
    // column 3, so both directions are covered.
    EXPECT_EQ(SampleBilinearWrapImage8(ramp, 4 << 16, 0), 0);
    EXPECT_EQ(SampleBilinearWrapImage8(ramp, -(1 << 16), 0), 150);
}

TEST(TipTransform_Blits, SelectionMasksAStampAndOutsideStampsChangeNothing)
{
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(64, 64));
    CImage8 stamp;
    ASSERT_TRUE(stamp.Resize(4, 4));
    std::fill_n(stamp.Data(), 16, TBpp8{255});
    TPaintOp8 keep;
    keep.mode = EPaintMode::kSubtractInverse;
    // Absent tiles reading 0 still clear the stamp: mode 5 never skips.
    EXPECT_TRUE(BlitTiledAll8ToImage8(keep, stamp, -10, -10, selection));
    EXPECT_EQ(*stamp.ConstPixelPtr(1, 1), 0);

    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(16, 16));
    std::fill_n(stamp.Data(), 16, TBpp8{255});
    TPaintOp8 set;
    set.mode = EPaintMode::kOr;
    // A stamp wholly outside the 16 by 16 image must report no change and must not allocate a tile
    // either.
    EXPECT_FALSE(BlitImage8ToTiled1All(set, bits, 40, 40, stamp));
    EXPECT_FALSE(bits.HasTiles());
    // At 14 the four-pixel stamp spans 14 to 17, so only its first two rows and columns overlap
    // the image.
    EXPECT_TRUE(BlitImage8ToTiled1All(set, bits, 14, 14, stamp));
    EXPECT_EQ(bits.GetPixel(15, 15) & 1, 1);
}

// A stroke rig for brushes that need a tip. Pressure is switched off and the size fixed at 20, so
// every dab has radius 10, and the seed is fixed so that random placement repeats. The expected
// pixel positions in the tests rest on these values.
struct TTipRig : TStrokeRig {
    TBrushTipSet tips;
    TTipRig(int w, int h, int type) : TStrokeRig(w, h)
    {
        SetType(type);
        // The brush points at the set inside this same object, so the rig must stay where it was
        // constructed while it is used.
        brush.tips = &tips;
        brush.pressWidth = false;
        brush.pressTrans = false;
        params.antiAlias = false;
        params.size = 20.0;
        renderer.seedFromClock = false;
        renderer.strokeSeed = 77;
    }
};

TEST(BitmapBrush_Stamp, ImageStampLandsAtTheDabCentre)
{
    TTipRig rig(200, 80, kBrushBitmap);
    const CImage32 tip = PatternTip(20, 20);
    rig.tips.SetTip(tip, 0);
    rig.brush.options.value[0] = 100;  // spacing: one diameter
    rig.brush.options.value[1] = 1;    // follow the stroke
    rig.brush.options.value[2] = 50;   // angle 0
    rig.brush.options.value[3] = 0;    // no random rotation
    rig.brush.options.value[4] = 0;    // the tip's own colours
    rig.DrawWhole({{30, 40, 1.0}, {150, 40, 1.0}});
    // The 20-pixel tip centred on (30, 40) covers x 20 to 39 and y 30 to 49, so tip pixel (0, 0)
    // lands on (20, 30).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(rig.store32.GetPixel(20 + x, 30 + y), tip.GetPixel(x, y)) << x << "," << y;
    // One stamp per 20 pixels along 120 pixels.
    int stamps = 0;
    // Row 30 is the stamps' top row, and the corner colour occurs once in the tip, so each match
    // marks one stamp. The 120 pixels hold six steps of 20, and the bounds allow for a stamp at
    // the far end or none.
    for (int x = 0; x < 200; ++x)
        stamps += rig.store32.GetPixel(x, 30) == tip.GetPixel(0, 0) ? 1 : 0;
    EXPECT_GE(stamps, 6);
    EXPECT_LE(stamps, 7);
}

TEST(BitmapBrush_Stamp, ForegroundStampAtEachDepthAndErase)
{
    for (int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        TTipRig rig(80, 80, kBrushBitmap);
        rig.depth = depth;
        rig.tips.SetTip(SolidTip(20, 20, 0xff000000u), 0);
        rig.brush.options.value[4] = 1;
        rig.brush.options.value[3] = 0;
        rig.params.colour = 0xff000000u;
        rig.DrawDab(40, 40, 1.0);
        // Each depth stores ink its own way: the colour itself at 32 bits, full coverage at 8 and
        // a set bit at 1.
        const std::uint32_t ink = depth == 32 ? 0xff000000u : depth == 8 ? 255u : 1u;
        EXPECT_EQ(rig.Pixel(40, 40), ink);
        EXPECT_EQ(rig.Pixel(5, 5), 0u);
        // A light foreground on a 1-bit target clears.
        if (depth == 1) {
            rig.params.colour = 0xffffffffu;
            // This dab goes over the ink just laid, so a 0 afterwards means it was cleared and not
            // merely left unpainted.
            rig.DrawDab(40, 40, 1.0);
            EXPECT_EQ(rig.Pixel(40, 40), 0u);
        }
    }
    TTipRig erase(80, 80, kBrushBitmap);
    erase.depth = 8;
    // Starting from 200 tells three results apart: 0 where erased, 200 where untouched, and
    // anything else where ink was added by mistake.
    erase.store8.Fill(200);
    erase.tips.SetTip(SolidTip(20, 20, 0xff000000u), 0);
    erase.brush.options.value[4] = 1;
    erase.renderer.SetEraseMode(true);
    erase.DrawDab(40, 40, 1.0);
    EXPECT_EQ(erase.Pixel(40, 40), 0u);
    EXPECT_EQ(erase.Pixel(5, 5), 200u);
}

TEST(BitmapBrush_Stamp, SelectionKeepsStampsInside)
{
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(80, 80));
    // The selection ends at x 39 and the stamp spans x 30 to 49, so the edge cuts it in half: 35
    // is inside both, 45 only inside the stamp.
    ASSERT_TRUE(selection.FillRect(0, 0, 40, 80, 255));
    TTipRig rig(80, 80, kBrushBitmap);
    rig.selection = &selection;
    rig.params.colour = 0xff000000u;
    rig.tips.SetTip(SolidTip(20, 20, 0xff000000u), 0);
    rig.brush.options.value[4] = 1;
    rig.brush.options.value[3] = 0;
    rig.DrawDab(40, 40, 1.0);
    EXPECT_EQ(rig.Pixel(35, 40), 0xff000000u);
    EXPECT_EQ(rig.Pixel(45, 40), 0u);
}

// How far a scatter particle reaches past its centre with the default
// options on a 20 px brush: 30 % of the diameter is a 6 px particle, turned
// at random, so half its diagonal (4.25) plus the pixel its corner is
// truncated into.
constexpr int kParticleReach = 6;

TEST(ScatterBrush_Particles, FixedSeedRepeatsAndParticlesStayNearTheStroke)
{
    // Each call builds its own rig, so two equal checksums can only come from the fixed seed and
    // the carry being reset, not from state left by the first run.
    auto draw = [](std::uint64_t& checksum, TRect& bounds) {
        TTipRig rig(160, 100, kBrushScatter);
        rig.tips.SetTip(SolidTip(10, 10, 0xff000000u), 0);
        // The carry holds the fraction of a particle still owed. It has to start equal in both
        // runs, or the number of particles could differ.
        rig.brush.stampCarry = 0.0;
        rig.brush.options.value[0] = 100;
        rig.brush.options.value[1] = 20;
        rig.DrawWhole({{30, 50, 1.0}, {130, 50, 1.0}});
        checksum = rig.Checksum();
        bounds = rig.store32.ContentBounds();
        EXPECT_GE(rig.brush.stampCarry, 0.0);
        EXPECT_LT(rig.brush.stampCarry, 1.0);
    };
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    TRect boundsA;
    TRect boundsB;
    draw(a, boundsA);
    draw(b, boundsB);
    EXPECT_EQ(a, b);
    // Two empty canvases would also match each other, so the result is compared with an unpainted
    // rig of the same size.
    EXPECT_NE(a, TStrokeRig(160, 100).Checksum());
    // Particle centres lie within the radius (10) of the stroke's line.
    EXPECT_GE(boundsA.y, 50 - 10 - kParticleReach);
    // y plus height is one past the last painted row. With the line at 50, radius 10 and reach 6,
    // paint has to stay within rows 34 to 65.
    EXPECT_LE(boundsA.y + boundsA.height, 50 + 10 + kParticleReach);
}

TEST(ScatterBrush_Particles, StrengthSetsTheParticlesPerDiameter)
{
    // Up to 70 the expected amount is a quarter of the strength per diameter: 20 gives 5, 70 gives
    // 17.5, so 17 now and 0.5 carried, and 1 gives only 0.25. Strength 100 leaves that line, with
    // 115 in place of 25.
    struct TCase {
        int strength;
        int particles;
        double carried;
    };
    // A radius-10 dab that moved 20 pixels: one diameter.
    const TCase cases[] = {{20, 5, 0.0}, {70, 17, 0.5}, {100, 115, 0.0}, {1, 0, 0.25}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.strength);
        TTipRig rig(200, 200, kBrushScatter);
        rig.tips.SetTip(SolidTip(4, 4, 0xff000000u), 0);
        rig.brush.options.value[0] = c.strength;
        rig.brush.stampCarry = 0.0;
        rig.Begin();
        rig.path.allowRepeats = true;
        TStrokeSample a;
        a.x = 80;
        a.y = 100;
        TStrokeSample b = a;
        b.x = 120;
        // The samples at x 80 and 120 put the dab at x 100 halfway along the path.
        rig.path.AddSample(a, 1.0, true, false);
        rig.path.AddSample(b, 1.0, true, false);
        TDabState dab;
        dab.path = &rig.path;
        dab.params = &rig.params;
        dab.radius = 10.0;
        dab.x = 100;
        dab.y = 100;
        dab.distance = 20.0;
        // Marks the dab as one in mid-stroke, not the opening one. RenderScatter is called
        // directly so that a single dab with a known distance is measured.
        rig.renderer.firstDab = false;
        bool drawn = false;
        rig.renderer.RenderScatter(dab, 0, 2.0, 0.5, drawn);
        // Something is drawn exactly when a whole particle is due. At strength 1 the quarter only
        // goes into the carry.
        EXPECT_EQ(drawn, c.particles > 0);
        EXPECT_NEAR(rig.brush.stampCarry, c.carried, 1e-9);
        // Every particle's centre lies within the radius of the dab centre.
        const TRect painted = rig.store32.ContentBounds();
        // With no particles there is no painted area whose edges could be compared.
        if (c.particles > 0) {
            EXPECT_GE(painted.x, 100 - 10 - kParticleReach);
            EXPECT_LE(painted.x + painted.width, 100 + 10 + kParticleReach);
        }
    }
}

TEST(BitmapBrush_Stamp, FollowingTheStrokeTurnsTheTip)
{
    // Marker column at the tip's right edge: along a stroke going down the
    // tip's x axis points down, so the marker lands in the bottom row.
    CImage32 tip = SolidTip(20, 20, 0xff000000u);
    for (int y = 0; y < 20; ++y)
        tip.SetPixel(19, y, 0xffff0000u);
    TTipRig rig(80, 120, kBrushBitmap);
    rig.tips.SetTip(tip, 0);
    rig.brush.options.value[0] = 100;
    rig.brush.options.value[1] = 1;
    rig.brush.options.value[2] = 50;
    rig.brush.options.value[3] = 0;
    rig.brush.options.value[4] = 0;
    rig.DrawWhole({{40, 30, 1.0}, {40, 100, 1.0}});
    int bottom = 0;
    int right = 0;
    // The first stamp, centred on (40, 30), covers x 30 to 49 and y 20 to 39. Its bottom row is y
    // 39 and its right column x 49, which is where an unturned marker would lie.
    for (int k = 0; k < 20; ++k) {
        bottom += rig.store32.GetPixel(30 + k, 39) == 0xffff0000u ? 1 : 0;
        right += rig.store32.GetPixel(49, 20 + k) == 0xffff0000u ? 1 : 0;
    }
    // Sixteen of twenty allows for pixels lost to rounding in the turn. The corner (49, 39)
    // belongs to both counts, so the right column may show a red pixel or two, against twenty for
    // an unturned tip.
    EXPECT_GE(bottom, 16);
    EXPECT_LE(right, 2);

}

TEST(ScatterBrush_Particles, NoTipSetDrawsNothing)
{
    TTipRig rig(64, 64, kBrushScatter);
    // The brush loses the set the rig gave it, and the stroke must then leave the canvas identical
    // to a fresh one.
    rig.brush.tips = nullptr;
    rig.DrawWhole({{10, 30, 1.0}, {50, 30, 1.0}});
    EXPECT_EQ(rig.Checksum(), TStrokeRig(64, 64).Checksum());
}

TEST(WatercolourTipBrushes, PaintTheMixingColour)
{
    for (int type : {kBrushBitmapWc, kBrushScatterWc}) {
        SCOPED_TRACE(type);
        TTipRig rig(120, 80, type);
        rig.tips.SetTip(SolidTip(10, 10, 0xff000000u), 0);
        rig.params.colour = 0xff2040c0u;
        rig.DrawWhole({{30, 40, 1.0}, {90, 40, 1.0}});
        const TRect painted = rig.store32.ContentBounds();
        // Fatal, because the pixel read next is placed from these bounds.
        ASSERT_FALSE(painted.IsNull());
        // On an empty layer the paint keeps the brush colour.
        const TBpp32 p = rig.store32.GetPixel(painted.x + painted.width / 2, 40);
        // Scattered particles may leave a gap at this spot, and a fully transparent pixel has no
        // colour worth comparing.
        if (p >> 24 != 0) {
            EXPECT_EQ(p & 0x00ffffffu, 0x002040c0u);
        }
    }
}

TEST(RollerBrush_Strip, OneCycleLaysTheTipOnce)
{
    // Draws a 260-pixel stroke with a tip 40 long and returns how many columns of the centre row
    // are painted.
    auto paintedLength = [](bool oneCycle) {
        TTipRig rig(300, 60, kBrushRoller);
        rig.tips.SetTip(SolidTip(40, 20, 0xffff0000u), 0);
        rig.brush.options.value[0] = 0;
        rig.brush.options.value[3] = oneCycle ? 1 : 0;
        rig.DrawWhole({{20, 30, 1.0}, {280, 30, 1.0}});
        int n = 0;
        for (int x = 0; x < 300; ++x)
            n += (rig.store32.GetPixel(x, 30) >> 24) != 0 ? 1 : 0;
        // Row 5 is 25 pixels from the line, far past the radius of 10, so the strip must keep to
        // the brush width.
        EXPECT_EQ(rig.store32.GetPixel(150, 5) >> 24, 0u);
        return n;
    };
    const int once = paintedLength(true);
    const int repeated = paintedLength(false);
    // One cycle should paint about the tip's 40 pixels, with some room at both ends. Without the
    // limit the tip repeats along nearly the whole 260.
    EXPECT_GT(once, 30);
    EXPECT_LT(once, 60);
    EXPECT_GT(repeated, 230);
}

TEST(RollerBrush_Strip, ApplyColourRecolours)
{
    TTipRig rig(200, 60, kBrushRoller);
    rig.tips.SetTip(SolidTip(40, 20, 0xff000000u), 0);
    rig.brush.options.value[0] = 1;
    rig.params.colour = 0xffff0000u;
    // The tip is black, the foreground red and the second colour white, so any of the other two
    // leaking into the result would spoil the exact red.
    rig.params.colour2 = 0xffffffffu;
    rig.DrawWhole({{20, 30, 1.0}, {180, 30, 1.0}});
    EXPECT_EQ(rig.store32.GetPixel(100, 30), 0xffff0000u);
}

TEST(RollerBrush_Strip, EightAndOneBitTargetsUseTheMask)
{
    for (int depth : {8, 1}) {
        SCOPED_TRACE(depth);
        TTipRig rig(200, 60, kBrushRoller);
        rig.depth = depth;
        rig.tips.SetTip(SolidTip(40, 20, 0xff000000u), 0);
        rig.DrawWhole({{20, 30, 1.0}, {180, 30, 1.0}});
        // Only a non-zero value is asked for, because the two depths store ink differently.
        EXPECT_NE(rig.Pixel(100, 30), 0u);
        EXPECT_EQ(rig.Pixel(100, 5), 0u);
    }
}

TEST(BrushPreview_Picture, SameSeedSamePictureAndSizeLimit)
{
    TBrushTipSet tips;
    tips.SetTip(SolidTip(12, 12, 0xff000000u), 0);
    for (int type = 0; type < kBrushTypeCount; ++type) {
        if (type == kBrushProgram)
            continue;
        SCOPED_TRACE(BrushTypeName(type));
        CBrushInfo brush;
        brush.SetType(type);
        brush.tips = &tips;
        // Far larger than the 120 by 40 picture. The preview has to show a visible brush even so.
        brush.size = brush.R = 300.0;
        CImage32 a;
        CImage32 b;
        ASSERT_TRUE(a.Resize(120, 40));
        ASSERT_TRUE(b.Resize(120, 40));
        EXPECT_EQ(RenderBrushPreview(brush, a, 5, true, 0), "");
        EXPECT_EQ(RenderBrushPreview(brush, b, 5, true, 0), "");
        bool same = true;
        bool drawn = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                same = same && a.GetPixel(x, y) == b.GetPixel(x, y);
                const TBpp32 p = a.GetPixel(x, y);
                // White and this light grey are taken as background, so a pixel of any other
                // colour proves that the brush painted.
                drawn = drawn || (p != 0xffffffffu && p != 0xffe8e8e8u);
            }
        }
        // These two types are not held to identical pictures here; they only have to paint
        // something.
        if (type != kBrushBitmap && type != kBrushScatter) {
            EXPECT_TRUE(same);
        }
        EXPECT_TRUE(drawn);
    }
    // Both flags are global, so they must be down again after the last preview or later drawing
    // would still see them set.
    EXPECT_FALSE(g_brushScriptPreview);
    EXPECT_FALSE(g_brushPreviewDrawing);
    CImage32 nothing;
    // An image that was never given a size must be accepted with the same result as a proper one.
    EXPECT_EQ(RenderBrushPreview(CBrushInfo(), nothing, 1, true, 0), "");
}

}  // namespace tip_brushes_test
} // namespace vorn::test
