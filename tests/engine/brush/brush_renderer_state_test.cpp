// The renderer's targets, pixel reads, stroke start and the walk's edges.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"
#include "engine/support/clock.h"
#include "platform/random15.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace brush_renderer_state_test {

// Each SetTarget call points the renderer at one layer depth and at planes inside the shared work
// object. Choosing another depth must null the previous depth's pointers, or later drawing could
// reach the wrong layer.
TEST(BrushRendererState_Targets, OneDepthAtATime)
{
    TStrokeRig rig(64, 64);
    rig.renderer.SetTarget32(&rig.store32, &rig.saved32, &rig.work, nullptr);
    EXPECT_EQ(rig.renderer.depth, 32);
    // Addresses are compared: the renderer borrows the planes, so the work object has to outlive
    // its use as a target.
    EXPECT_EQ(rig.renderer.wet32, &rig.work.plane64);
    EXPECT_EQ(rig.renderer.edgeInner32, &rig.work.plane8C);
    rig.renderer.SetTarget8(&rig.store8, &rig.saved8, &rig.work, nullptr);
    EXPECT_EQ(rig.renderer.depth, 8);
    EXPECT_EQ(rig.renderer.store32, nullptr);
    EXPECT_EQ(rig.renderer.wet32, nullptr);
    EXPECT_EQ(rig.renderer.air8, &rig.work.plane16);
    EXPECT_EQ(rig.renderer.plane8c, &rig.work.plane8D);
    rig.renderer.ClearTarget();
    EXPECT_EQ(rig.renderer.depth, 0);
    EXPECT_EQ(rig.renderer.store8, nullptr);
}

TEST(BrushRendererState_Pixels, ReadsByDepthAndOutside)
{
    TStrokeRig rig(8, 8);
    // The same position is painted in all three stores, each in its own format, so the value read
    // back shows which store the current depth selects.
    rig.store32.SetPixel(1, 1, 0x80102030u);
    rig.store8.SetPixel(1, 1, 255);
    rig.store1.SetPixel(1, 1, 1);
    CBrushRenderer& r = rig.renderer;
    r.SetTarget32(&rig.store32, &rig.saved32, &rig.work, nullptr);
    EXPECT_EQ(r.PixelGet(1, 1), 0x80102030u);
    EXPECT_EQ(r.PixelGetAlpha(1, 1), 0x80);
    // Outside a 32-bit layer the read gives transparent 0; the 8-bit and 1-bit layers give opaque
    // white there, the same as an unpainted pixel.
    EXPECT_EQ(r.PixelGet(-1, 1), 0u);
    // 8-bit (a selection at full selection reads as opaque black).
    r.SetTarget8(&rig.store8, &rig.saved8, &rig.work, nullptr);
    EXPECT_EQ(r.PixelGet(1, 1), 0xff000000u);
    EXPECT_EQ(r.PixelGet(2, 2), 0xffffffffu);
    EXPECT_EQ(r.PixelGet(9, 2), 0xffffffffu);
    // For these layers alpha is the ink itself, 255 where painted and 0 outside, although PixelGet
    // returns an opaque colour in both places.
    EXPECT_EQ(r.PixelGetAlpha(1, 1), 255);
    EXPECT_EQ(r.PixelGetAlpha(9, 2), 0);
    r.SetTarget1(&rig.store1, &rig.saved1, &rig.work, nullptr);
    EXPECT_EQ(r.PixelGet(1, 1), 0xff000000u);
    EXPECT_EQ(r.PixelGet(2, 1), 0xffffffffu);
    EXPECT_EQ(r.PixelGet(1, -5), 0xffffffffu);
    EXPECT_EQ(r.PixelGetAlpha(1, 1), 255);
    EXPECT_EQ(r.PixelGetAlpha(2, 1), 0);
}

TEST(BrushRendererState_Ink, LevelsAndBitsFromTheMeanOfTheChannels)
{
    EXPECT_EQ(InkLevel8(0xff000000u), 255);
    EXPECT_EQ(InkLevel8(0xffffffffu), 0);
    EXPECT_EQ(InkLevel8(0xff030000u), 254); // (3 + 0 + 0) / 3 = 1
    // The bit flips between grey 127, which is ink, and grey 128, which is not.
    EXPECT_EQ(InkBit(0xff7f7f7fu), 1);
    EXPECT_EQ(InkBit(0xff808080u), 0);
}

TEST(BrushRendererState_Start, WatercolourPicksUpTheCanvasColour)
{
    struct Case {
        const char* what;
        std::uint32_t canvas;
        int refill;
        std::uint32_t expected;
    };
    // Colour green; canvas red. An empty layer (alpha 0) or refill 100
    // start at the brush colour; refill 0 on an opaque canvas starts at the
    // canvas colour; refill 50 halfway (trunc(127.5) = 127).
    for (const Case& c : {Case{"empty", 0x00000000u, 0, 0xff00ff00u}, Case{"refill 100", 0xffff0000u, 100, 0xff00ff00u},
                          Case{"refill 0", 0xffff0000u, 0, 0xffff0000u}, Case{"refill 50", 0xffff0000u, 50, 0xff7f7f00u}}) {
        TStrokeRig rig(64, 64);
        rig.store32.Fill(c.canvas);
        rig.SetType(kBrushWatercolor);
        // Slot 1 of the watercolour layout is the refill amount. It is set after SetType, which
        // would put the default of 30 back.
        rig.brush.options.value[1] = c.refill;
        rig.params.colour = 0xff00ff00u;
        rig.Begin();
        TStrokeSample s;
        s.x = 32.0;
        s.y = 32.0;
        s.pressure = 1.0;
        // BeginStroke takes its starting point from the path, so the sample must be added first;
        // lastDabX then equals its x.
        rig.path.AddSample(s, 1.0, true, false);
        rig.renderer.BeginStroke(rig.path, rig.params);
        EXPECT_EQ(rig.brush.mix.ToColor32(), c.expected) << c.what;
        EXPECT_EQ(rig.renderer.lastDabX, 32.0);
    }
}

TEST(BrushRendererState_Start, EightBitPickUpAveragesTheLevels)
{
    TStrokeRig rig(64, 64);
    rig.depth = 8;
    rig.store8.Fill(100);
    rig.SetType(kBrushWatercolor);
    // With no refill the brush keeps the picked-up level of 100. White is ink level 0, so any
    // share of the brush colour would pull the result below 100.
    rig.brush.options.value[1] = 0;
    rig.params.colour = 0xffffffffu; // refill grey 0
    rig.Begin();
    TStrokeSample s;
    s.x = 32.0;
    s.y = 32.0;
    rig.path.AddSample(s, 1.0, true, false);
    rig.renderer.BeginStroke(rig.path, rig.params);
    EXPECT_EQ(rig.brush.mix.ToValue8(), 100);
}

TEST(BrushRendererState_Random, EveryRestartDrawsATableOf1024FromTheEngineGenerator)
{
    CBrushRenderer r;
    EXPECT_EQ(r.randomTable.size(), 1024u);
    // Leftovers of an earlier stroke, which the restart has to clear.
    r.rollerDistance = 5.0;
    r.strokePoints.push_back(TPointD{1.0, 1.0});
    r.ResetStrokeRandom();
    EXPECT_EQ(r.randomTable.size(), 1024u);
    EXPECT_EQ(r.rollerDistance, 0.0);
    EXPECT_TRUE(r.strokePoints.empty());
    // The table is the engine generator's sequence seeded with the clock.
    const std::int64_t t0 = ElapsedMs();
    // The clock is read before and after the call, so the seed must lie between t0 and t1.
    r.ResetStrokeRandom();
    const std::int64_t t1 = ElapsedMs();
    bool reproduced = false;
    // Tries each millisecond in that span as the seed and accepts the first that reproduces the
    // whole table. The generator is built anew for each try, because a failed one has already
    // advanced.
    for (std::int64_t seed = t0; seed <= t1 && !reproduced; ++seed) {
        CRandom15 model(static_cast<std::uint32_t>(seed));
        reproduced = true;
        for (int v : r.randomTable)
            reproduced = reproduced && model.Next() == v;
    }
    EXPECT_TRUE(reproduced);
}

TEST(BrushRendererState_Walk, SmallRadiiAreRaisedByTheAntiAliasRule)
{
    // Size 0.6: radius 0.3, kept with anti-aliasing, raised to 0.5 without.
    for (bool aa : {true, false}) {
        TStrokeRig rig(40, 40);
        rig.SetType(kBrushPen);
        rig.params.size = 0.6;
        rig.params.antiAlias = aa;
        // The point (20.5, 20.5) is the middle of pixel (20, 20), so a disc of radius 0.3 lies
        // wholly inside it and covers about 0.28 of its area.
        rig.DrawDab(20.5, 20.5, 1.0);
        // Without anti-aliasing a half-pixel radius fills the centre pixel;
        // with it the 0.3 disc covers only part of it.
        const std::uint32_t alpha = rig.store32.GetPixel(20, 20) >> 24;
        if (aa)
            EXPECT_LT(alpha, 255u);
        else
            EXPECT_EQ(alpha, 255u);
    }
}

TEST(BrushRendererState_Walk, NewestSegmentOfAScriptBrushWaitsForFourSamples)
{
    TStrokeRig rig(64, 64);
    rig.brush.SetType(kBrushProgram);
    // The renderer keeps a type of its own besides the one in the brush record, so both are set.
    rig.renderer.SetRendererType(kBrushProgram);
    rig.Begin();
    // Three samples, one fewer than the segment needs.
    for (int i = 0; i < 3; ++i) {
        TStrokeSample s;
        s.x = 10.0 + i;
        s.y = 10.0;
        rig.path.AddSample(s, 1.0, true, false);
    }
    // Set to false so that finding it true afterwards proves the refused call set it. The call
    // also returns false and leaves the dirty rectangle null, so nothing is reported as drawn.
    rig.renderer.firstDab = false;
    TRect dirty;
    EXPECT_FALSE(rig.renderer.DrawNewestSegment(rig.path, dirty, rig.params, false));
    EXPECT_TRUE(rig.renderer.firstDab);
    EXPECT_TRUE(dirty.IsNull());
}

}  // namespace brush_renderer_state_test
} // namespace vorn::test
