// Pixels of short strokes checked against values worked out by hand from the
// dab geometry: centre, hard edge, soft falloff, pressure and opacity.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::test {
namespace stroke_pixels_test {

// The dab centre (100.5, 60.5) lies on the centre of pixel (100, 60): in
// eighths of a pixel, trunc(8 x 100.5) - 4 - 8 x 100 = 0.
constexpr double kCx = 100.5;
constexpr double kCy = 60.5;

TEST(StrokePixels_Pen, HalfOpacityNeverBuildsUpWithinAStroke)
{
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushPen);
    rig.brush.alpha = 0.5; // trunc(0.5 x 255 + 0.45) = 127
    // Out and back along one line: every pixel is covered by many dabs.
    rig.Draw({{20.5, 60.5, 1.0}, {60.5, 60.5, 1.0}, {150.5, 60.5, 1.0}, {60.5, 60.5, 1.0}, {30.5, 60.5, 1.0}});
    // Fully covered pixels reach the dab's level 127 (maximum, not a sum)
    // and are painted over transparent pixels as the colour at alpha 127.
    for (int x : {25, 60, 100, 145})
        EXPECT_EQ(rig.store32.GetPixel(x, 60), 0x7fff0000u) << x;
    // Far from the stroke nothing changes.
    EXPECT_EQ(rig.store32.GetPixel(100, 10), 0u);
}

TEST(StrokePixels_Pen, PressureSetsTheRadius)
{
    // Size 20 and minimum ratio 0: pressure p gives radius 10 p. Pixel
    // (106, 60) has its top-left corner 5.5 px from the centre (44/8).
    struct Case {
        double pressure;
        std::uint32_t at104;
        std::uint32_t at106;
    };
    // r = 5: corners of (104, 60) are 28..36 eighths across, 4 down, all
    // inside 40^2; (106, 60) has none inside. r = 10: both lie inside
    // (r - 2)^2 = 64^2 and are fully covered.
    for (const Case& c : {Case{0.5, 0xffff0000u, 0u}, Case{1.0, 0xffff0000u, 0xffff0000u}}) {
        TStrokeRig rig(200, 120);
        rig.SetType(kBrushPen);
        rig.DrawDab(kCx, kCy, c.pressure);
        EXPECT_EQ(rig.store32.GetPixel(100, 60), 0xffff0000u) << c.pressure;
        EXPECT_EQ(rig.store32.GetPixel(104, 60), c.at104) << c.pressure;
        EXPECT_EQ(rig.store32.GetPixel(106, 60), c.at106) << c.pressure;
    }
}

TEST(StrokePixels_Pen, PressureSetsTheOpacityWhenTheBrushSaysSo)
{
    for (double p : {0.25, 0.5, 1.0}) {
        TStrokeRig rig(200, 120);
        rig.SetType(kBrushPen);
        rig.brush.pressWidth = false;
        rig.brush.pressTrans = true;
        rig.DrawDab(kCx, kCy, p);
        const std::uint32_t alpha = static_cast<std::uint32_t>(255.0 * p + 0.45);
        EXPECT_EQ(rig.store32.GetPixel(100, 60), alpha << 24 | 0xff0000u) << p;
        // The size did not follow the pressure: radius 10 reaches (106, 60).
        EXPECT_EQ(rig.store32.GetPixel(106, 60) >> 24, alpha) << p;
    }
}

// The device pressure is clamped to 0..1, raised to the draw parameters'
// gamma and then to the brush's curve exponent before it sets the opacity.
TEST(StrokePixels_Pen, PressureIsClampedThenCurvedBeforeItSetsTheOpacity)
{
    struct Case {
        double pressure;
        double gamma;
        double control;
        std::uint32_t alpha;
    };
    const Case cases[] = {
        {1.7, 1.0, 1.0, 255},  // clamped to 1
        {-0.3, 1.0, 1.0, 0},   // clamped to 0: nothing shows
        {0.5, 2.0, 1.0, 64},   // 0.25: trunc(63.75 + 0.45)
        {0.5, 1.0, 2.0, 64},   // the same through the brush's curve
        {0.5, 2.0, 2.0, 16},   // 0.0625: trunc(15.94 + 0.45)
    };
    for (const Case& c : cases) {
        TStrokeRig rig(200, 120);
        rig.SetType(kBrushPen);
        rig.brush.pressWidth = false;
        rig.brush.pressTrans = true;
        rig.brush.control = c.control;
        rig.params.pressureGamma = c.gamma;
        rig.DrawDab(kCx, kCy, c.pressure);
        EXPECT_EQ(rig.store32.GetPixel(100, 60), c.alpha ? (c.alpha << 24 | 0xff0000u) : 0u)
            << c.pressure << " " << c.gamma << " " << c.control;
    }
}

// The stroke end's taper redraw: pressures shaped along the stroke's length,
// the work planes emptied and the stroke drawn whole over the saved pixels.
// The ends shrink to the smallest radius; the middle keeps its full size.
TEST(StrokePixels_Pen, TaperRedrawNarrowsTheEndsOnly)
{
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushPen);
    std::vector<TRecordedSample> samples;
    for (int i = 0; i <= 16; ++i)
        samples.push_back({20.5 + 10.0 * i, 60.5, 1.0});
    rig.Draw(samples);
    // Radius 10 everywhere: 6 px beside the first and the middle sample.
    EXPECT_EQ(rig.store32.GetPixel(20, 66), 0xffff0000u);
    EXPECT_EQ(rig.store32.GetPixel(100, 66), 0xffff0000u);

    TStrokeTaper taper;
    taper.Set(0.5, 0.5, 1);
    rig.path.ApplyTaper(taper);
    rig.path.spline = true;
    rig.params.fineSpacing = true;
    rig.work.ClearScratchPlanes();
    (void)rig.store32.Assign(rig.saved32);
    TRect dirty;
    ASSERT_TRUE(rig.renderer.DrawSegment(rig.path, dirty, rig.params, 0, rig.path.Count()));
    // Pressure 0 at the ends: radius 0.1 leaves the pixels beside them.
    EXPECT_EQ(rig.store32.GetPixel(20, 66), 0u);
    EXPECT_EQ(rig.store32.GetPixel(180, 66), 0u);
    // Half way the taper is at its peak, the stroke's full pressure.
    EXPECT_EQ(rig.store32.GetPixel(100, 66), 0xffff0000u);
    // The line itself still runs from end to end.
    EXPECT_NE(rig.store32.GetPixel(30, 60), 0u);
}

TEST(StrokePixels_Eraser, SoftEdgeFallsOffAsTheProfile)
{
    // A soft eraser of size 20 is a soft dab of radius 10 x 1.4 = 14 over an
    // opaque layer. Its coverage at a pixel is the profile entry
    // i = (d2 / 256) x trunc(4r) / (trunc(8r)^2 / 256), with d2 the squared
    // distance of the pixel centre in eighths: trunc(255 exp(-(i / 56) /
    // 0.14609203798392983)). The erase rule lowers the alpha by it.
    TStrokeRig rig(200, 120);
    rig.store32.Fill(0xff00ff00u);
    rig.SetType(kBrushEraser);
    rig.brush.softEdge = true;
    rig.DrawDab(kCx, kCy, 1.0);
    auto coverage = [](int dx, int dy) {
        const long long d2 = 64LL * (dx * dx + dy * dy);
        const long long i = (d2 / 256) * 56 / (112 * 112 / 256);
        return static_cast<int>(255.0 * std::exp(-(static_cast<double>(i) / 56.0) / 0.14609203798392983));
    };
    EXPECT_EQ(rig.store32.GetPixel(100, 60), 0u); // full coverage clears the pixel
    for (int dx : {3, 5, 8, 11}) {
        const int c = coverage(dx, 0);
        const std::uint32_t expected = c >= 255 ? 0u : (static_cast<std::uint32_t>(255 - c) << 24) | 0x00ff00u;
        EXPECT_EQ(rig.store32.GetPixel(100 + dx, 60), expected) << dx;
        EXPECT_EQ(rig.store32.GetPixel(100, 60 - dx), expected) << dx;
    }
    EXPECT_EQ(rig.store32.GetPixel(100 + 16, 60), 0xff00ff00u); // beyond the radius
}

TEST(StrokePixels_Pen, LargeHardPensWithoutAntiAliasFillSpans)
{
    // Radius 12 at (30, 30): the solid disc's middle row spans
    // trunc(30 - 12) .. trunc(30 + 12), so pixel 42 (lying 12..13 px from
    // the centre) is painted; the anti-aliased dab leaves it, as does the
    // dab of a pen at or below the span threshold of radius 10.
    struct Case {
        double size;
        bool antiAlias;
        std::uint32_t atEdge;
    };
    for (const Case& c : {Case{24.0, false, 0xffff0000u}, Case{24.0, true, 0u}, Case{20.0, false, 0u}}) {
        TStrokeRig rig(100, 100);
        rig.SetType(kBrushPen);
        rig.params.size = c.size;
        rig.params.antiAlias = c.antiAlias;
        rig.DrawDab(30.0, 30.0, 1.0);
        const int edge = 30 + static_cast<int>(c.size / 2);
        EXPECT_EQ(rig.store32.GetPixel(edge, 30), c.atEdge) << c.size << " " << c.antiAlias;
        EXPECT_EQ(rig.store32.GetPixel(30, 30), 0xffff0000u);
    }
}

TEST(StrokePixels_Air, SprayDensityFollowsTheSoftProfile)
{
    // An airbrush dab of size 20 is soft with radius 14 (profile index as
    // for the soft eraser) at 16-bit strength 255 x 256 = 65280; painted
    // over a transparent layer the pixel takes the colour with the high
    // byte of its density as alpha.
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushAir);
    rig.DrawDab(kCx, kCy, 1.0);
    auto alphaAt = [](int dx) {
        const long long i = (64LL * dx * dx / 256) * 56 / (112 * 112 / 256);
        const auto density =
            static_cast<std::uint32_t>(65280.0 * std::exp(-(static_cast<double>(i) / 56.0) / 0.14609203798392983));
        return density >> 8;
    };
    for (int dx : {0, 3, 5, 8, 11}) {
        const std::uint32_t a = alphaAt(dx);
        EXPECT_EQ(rig.store32.GetPixel(100 + dx, 60), a == 0 ? 0u : (a << 24 | 0xff0000u)) << dx;
    }
}

TEST(StrokePixels_Watercolour, OnAnEmptyLayerThePaintIsTheBrushColour)
{
    // Nothing to pick up: the paint starts at the brush colour and the
    // refill keeps it there; a hard dab paints it opaque at the centre.
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushWatercolor);
    rig.params.colour = 0xff00ff00u;
    rig.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig.store32.GetPixel(100, 60), 0xff00ff00u);
    EXPECT_EQ(rig.brush.mix.ToColor32(), 0xff00ff00u);
}

TEST(StrokePixels_Pen, EightBitInkAndOneBitBits)
{
    TStrokeRig rig8(200, 120);
    rig8.depth = 8;
    rig8.SetType(kBrushPen);
    rig8.params.colour = 0xff000000u; // black ink is level 255
    rig8.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig8.store8.GetPixel(100, 60), 255);
    EXPECT_EQ(rig8.store8.GetPixel(106, 60), 255);
    EXPECT_EQ(rig8.store8.GetPixel(112, 60), 0);

    TStrokeRig rig1(200, 120);
    rig1.depth = 1;
    rig1.SetType(kBrushPen);
    rig1.params.colour = 0xff000000u;
    rig1.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig1.store1.GetPixel(100, 60) & 1, 1);
    EXPECT_EQ(rig1.store1.GetPixel(106, 60) & 1, 1);
    EXPECT_EQ(rig1.store1.GetPixel(112, 60) & 1, 0);
}

}  // namespace stroke_pixels_test
} // namespace vorn::test
