// A stroke drawn live, segment by segment, starts with one dab, as the same
// stroke drawn whole does: the lead-in calls at negative indices (which all
// read the first sample) and the call at index 0 belong to one stroke.
#include "engine/brush/brush_types.h"
#include "stroke_rig.h"

namespace vorn::test {
namespace stroke_restart_test {

struct TTapCase {
    int type;
    bool softEdge;
    int depth;
};

void Prepare(TStrokeRig& rig, const TTapCase& c)
{
    rig.depth = c.depth;
    rig.SetType(c.type);
    rig.brush.softEdge = c.softEdge;
    rig.brush.alpha = 0.5;
    // Something to erase and to pick up.
    (void)rig.store32.Fill(0xff00ff00u);
    (void)rig.store8.Fill(200);
    if (c.type != kBrushEraser) {
        (void)rig.store32.Fill(0);
        (void)rig.store8.Fill(0);
    }
}

// A tap (press and release on one spot) is one dab: the accumulating planes
// (airbrush density, watercolour paint, soft erasure) show it once.
TEST(StrokeRestart_Tap, LiveTapEqualsOneDab)
{
    const std::vector<TTapCase> cases = {
        {kBrushPen, false, 32},       {kBrushPen, false, 8},        {kBrushAir, false, 32},
        {kBrushAir, false, 8},        {kBrushWatercolor, false, 32}, {kBrushWatercolor, true, 32},
        {kBrushWatercolor, false, 8}, {kBrushEraser, true, 32},     {kBrushEraser, true, 8},
    };
    for (const TTapCase& c : cases) {
        // The lead-in is three calls with the spline, two without.
        for (bool spline : {true, false}) {
            TStrokeRig live(120, 120);
            TStrokeRig whole(120, 120);
            Prepare(live, c);
            Prepare(whole, c);
            live.path.spline = spline;
            whole.path.spline = spline;
            live.Draw({{60.5, 60.5, 1.0}});
            whole.DrawDab(60.5, 60.5, 1.0);
            const std::string what = "type " + std::to_string(c.type) + " soft " + std::to_string(c.softEdge) +
                                     " depth " + std::to_string(c.depth) + " spline " + std::to_string(spline);
            // Something was painted, and the tap left exactly the one dab.
            EXPECT_NE(whole.Pixel(60, 60), live.Pixel(5, 5)) << what;
            EXPECT_EQ(live.Checksum(), whole.Checksum()) << what;
            for (int x = 44; x <= 60; x += 4)
                EXPECT_EQ(live.Pixel(x, 60), whole.Pixel(x, 60)) << what << " x " << x;
        }
    }
}

// Behind the start of a moving stroke only the first dab reaches; the live
// stroke and the stroke drawn whole agree there.
TEST(StrokeRestart_Moving, StartCapMatchesTheWholeStroke)
{
    const std::vector<TRecordedSample> samples = {{60, 60, 1}, {70, 60, 1}, {80, 60, 1}, {90, 60, 1}, {100, 60, 1}};
    for (const TTapCase& c : {TTapCase{kBrushAir, false, 32}, TTapCase{kBrushWatercolor, false, 8}}) {
        TStrokeRig live(200, 120);
        TStrokeRig whole(200, 120);
        Prepare(live, c);
        Prepare(whole, c);
        live.Draw(samples);
        whole.DrawWhole(samples);
        // Air: radius 14 and the next dab 2.1 px on, so x <= 47 sees the
        // first dab only; watercolour steps 0.2 r at radius 10.
        for (int x = 46; x <= 47; ++x)
            EXPECT_EQ(live.Pixel(x, 60), whole.Pixel(x, 60)) << "type " << c.type << " x " << x;
    }
}

// A whole redraw (the taper's, a shape stroke's) still starts the stroke
// again, also after a live stroke that never got past its lead-in.
TEST(StrokeRestart_Redraw, WholeRedrawAfterALeadInStartsAgain)
{
    const std::vector<TRecordedSample> samples = {{60.5, 60.5, 1.0}, {63.5, 60.5, 1.0}};
    for (const TTapCase& c : {TTapCase{kBrushPen, false, 32}, TTapCase{kBrushAir, false, 32}}) {
        TStrokeRig redrawn(120, 120);
        TStrokeRig fresh(120, 120);
        Prepare(redrawn, c);
        Prepare(fresh, c);
        redrawn.Begin();
        for (const TRecordedSample& s : samples)
            redrawn.Offer(s);
        ASSERT_LT(redrawn.path.Count(), 4);
        (void)redrawn.store32.Assign(redrawn.saved32);
        redrawn.work.ClearScratchPlanes();
        redrawn.work.ClearColorPlanes();
        TRect dirty;
        EXPECT_TRUE(redrawn.renderer.DrawSegment(redrawn.path, dirty, redrawn.params, 0, redrawn.path.Count()));
        fresh.DrawWhole(samples);
        EXPECT_EQ(redrawn.Checksum(), fresh.Checksum()) << "type " << c.type;
    }
}

// A path's first sample begins a stroke even when the previous stroke ended
// in its lead-in at a later index than the new stroke's first call (a
// spline stroke of one sample, then one without the spline).
TEST(StrokeRestart_Tap, FirstSampleAlwaysBeginsAStroke)
{
    TStrokeRig rig(120, 120);
    rig.SetType(kBrushPen);
    rig.path.spline = true;
    rig.Begin();
    rig.Offer({60.5, 60.5, 1.0});
    ASSERT_EQ(rig.Pixel(60, 60), 0xffff0000u);

    rig.path.spline = false;
    rig.params.colour = 0xff0000ffu;
    rig.Begin();
    rig.Offer({60.5, 60.5, 1.0});
    EXPECT_EQ(rig.Pixel(60, 60), 0xff0000ffu);
}

}  // namespace stroke_restart_test
} // namespace vorn::test
