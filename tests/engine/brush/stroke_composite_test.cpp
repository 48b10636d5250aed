// The rebuild after each segment: protect alpha and erase mode, edge, air,
// blur, pattern and offset-copy composites, and the selection merges.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/stroke_composite_blit.h"
#include "engine/brush/tip_set.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace stroke_composite_test {

constexpr double kCx = 100.5;
constexpr double kCy = 60.5;

TEST(StrokeComposite_Modes, ProtectAlphaAndEraseModeChangeThePenRule)
{
    // Protect alpha: a pen over transparent pixels leaves them transparent,
    // over opaque ones recolours them.
    TStrokeRig keep(200, 120);
    ASSERT_TRUE(keep.store32.FillRect(100, 0, 100, 120, 0xff0000ffu));
    keep.SetType(kBrushPen);
    keep.renderer.SetProtectAlpha(true);
    keep.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(keep.store32.GetPixel(96, 60) >> 24, 0u);
    EXPECT_EQ(keep.store32.GetPixel(104, 60), 0xffff0000u);

    // Erase mode: the same stroke erases.
    TStrokeRig erase(200, 120);
    erase.store32.Fill(0xff0000ffu);
    erase.SetType(kBrushPen);
    erase.renderer.SetEraseMode(true);
    erase.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(erase.store32.GetPixel(100, 60), 0u);
    EXPECT_EQ(erase.store32.GetPixel(130, 60), 0xff0000ffu);
}

TEST(StrokeComposite_Air, EightBitEraseModeLowersTheLevels)
{
    TStrokeRig rig(200, 120);
    rig.depth = 8;
    rig.store8.Fill(200);
    rig.SetType(kBrushAir);
    rig.renderer.SetEraseMode(true);
    rig.DrawDab(kCx, kCy, 1.0);
    EXPECT_LT(rig.store8.GetPixel(100, 60), 200);
    EXPECT_EQ(rig.store8.GetPixel(150, 60), 200);
}

TEST(StrokeComposite_Edge, ForegroundRimAroundABackgroundBody)
{
    // Edge width 25 %: the inner disc of radius 7.5 takes the background.
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushEdge);
    rig.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig.store32.GetPixel(100, 60), rig.params.colour2);
    EXPECT_EQ(rig.store32.GetPixel(108, 60), rig.params.colour);
    EXPECT_EQ(rig.store32.GetPixel(115, 60), 0u);

    // On a 1-bit layer: set outline bits, cleared body.
    TStrokeRig bits(200, 120);
    bits.depth = 1;
    ASSERT_TRUE(bits.store1.FillRect(90, 50, 20, 20, 1));
    bits.SetType(kBrushEdge);
    bits.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(bits.store1.GetPixel(100, 60) & 1, 0);
    EXPECT_EQ(bits.store1.GetPixel(108, 60) & 1, 1);
    EXPECT_EQ(bits.store1.GetPixel(100, 52) & 1, 1);
}

// Each segment's rebuild restores its area from the saved bits and applies
// the edge planes of the whole stroke, so the rims that earlier segments
// drew inside a later segment's area survive it.
TEST(StrokeComposite_Edge, OneBitLiveStrokeKeepsTheRimOfEarlierSegments)
{
    TStrokeRig bits(200, 120);
    bits.depth = 1;
    // Bits above the line, none below: the body clears set bits and the
    // lower rim sets clear ones.
    ASSERT_TRUE(bits.store1.FillRect(0, 0, 200, 62, 1));
    bits.SetType(kBrushEdge);
    std::vector<TRecordedSample> samples;
    for (int i = 0; i <= 12; ++i)
        samples.push_back({40.5 + 10.0 * i, 60.5, 1.0});
    bits.Draw(samples);
    // Radius 10, inner radius 7.5: pixel centres 8 px off the line lie in
    // the rim, those on it in the cleared body.
    for (int x = 45; x <= 155; ++x) {
        EXPECT_EQ(bits.store1.GetPixel(x, 60) & 1, 0) << x;
        EXPECT_EQ(bits.store1.GetPixel(x, 68) & 1, 1) << x;
        EXPECT_EQ(bits.store1.GetPixel(x, 75) & 1, 0) << x;
    }
}

TEST(StrokeComposite_Edge, TheSecondEdgeTypeDrawsARimOfFixedWidth)
{
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushEdge2);
    rig.brush.options.value[0] = 3; // 3 px rim
    rig.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig.store32.GetPixel(100, 60), rig.params.colour2);
    EXPECT_EQ(rig.store32.GetPixel(104, 60), rig.params.colour2);
    EXPECT_EQ(rig.store32.GetPixel(108, 60), rig.params.colour);
}

TEST(StrokeComposite_Blur, ASegmentInsideThePreviousOneChangesNothing)
{
    TStrokeRig rig(200, 120);
    ASSERT_TRUE(rig.store32.FillRect(0, 0, 100, 120, 0xff0000ffu));
    rig.SetType(kBrushBlur);
    rig.brush.options.value[0] = 100;
    rig.params.size = 30.0;
    rig.params.dabBounds = true;
    rig.Begin();
    for (double x : {100.5, 100.6}) {
        TStrokeSample s;
        s.x = x;
        s.y = kCy;
        s.pressure = 1.0;
        rig.path.AddSample(s, 1.0, true, false);
    }
    TRect dirty;
    EXPECT_TRUE(rig.renderer.DrawSegment(rig.path, dirty, rig.params, 0, 1));
    // The edge between blue and transparent is softened.
    const std::uint32_t edgeAlpha = rig.store32.GetPixel(100, 60) >> 24;
    EXPECT_GT(edgeAlpha, 0u);
    EXPECT_LT(edgeAlpha, 255u);
    // A mark inside the area survives the next segment, whose dirty square
    // lies inside the previous one: the blur of that call is skipped.
    rig.store32.SetPixel(100, 60, 0xff123456u);
    rig.renderer.DrawSegment(rig.path, dirty, rig.params, 1, 2);
    EXPECT_EQ(rig.store32.GetPixel(100, 60), 0xff123456u);
}

std::unique_ptr<TBrushTipSet> OneTip(const CImage32& image)
{
    auto tips = std::make_unique<TBrushTipSet>();
    tips->SetTip(image, 0);
    return tips;
}

TEST(StrokeComposite_Pattern, TransparentPatternLeavesEightBitAloneAndHalfAlphaHalves)
{
    // The pattern tool's images are used outside the brush tool.
    TCurrentTool saved = *GetCurrentTool();
    GetCurrentTool()->SelectFillRect();
    struct Case {
        std::uint32_t pixel;
        int expected;
    };
    // Black at alpha 0: skipped. Black at alpha 128: laid over white the
    // colour-only way it is grey 127, so t = 128 at half coverage
    // g = 255 x 128 / 255 = 128: (128 x 128 + 0 x 127) / 255 = 64.
    for (const Case& c : {Case{0x00000000u, 0}, Case{0x80000000u, 64}, Case{0xff000000u, 255}}) {
        CImage32 pattern;
        ASSERT_TRUE(pattern.Resize(8, 8));
        pattern.Fill(c.pixel);
        TStrokeRig rig(200, 120);
        rig.depth = 8;
        rig.SetType(kBrushPattern);
        rig.renderer.SetPatternImages(&pattern, nullptr, nullptr);
        rig.DrawDab(kCx, kCy, 1.0);
        EXPECT_EQ(rig.store8.GetPixel(100, 60), c.expected) << std::hex << c.pixel;
    }
    *GetCurrentTool() = saved;
}

TEST(StrokeComposite_Pattern, TheBrushToolTilesTheBrushTip)
{
    CImage32 stripes;
    ASSERT_TRUE(stripes.Resize(2, 1));
    stripes.SetPixel(0, 0, 0xff000000u);
    stripes.SetPixel(1, 0, 0xffffffffu);
    const auto tips = OneTip(stripes);
    TStrokeRig rig(200, 120);
    rig.SetType(kBrushPattern);
    rig.brush.tips = tips.get();
    rig.DrawDab(kCx, kCy, 1.0);
    // Option 0 off: the tip's pixels themselves, tiled: even columns black.
    EXPECT_EQ(rig.store32.GetPixel(100, 60), 0xff000000u);
    EXPECT_EQ(rig.store32.GetPixel(101, 60), 0xffffffffu);
    EXPECT_EQ(rig.store32.GetPixel(102, 60), 0xff000000u);
}

TEST(StrokeComposite_OffsetCopy, ThirtyTwoBitCopiesTheSavedPixelsFromTheOffset)
{
    TStrokeRig rig(200, 120);
    ASSERT_TRUE(rig.store32.FillRect(20, 40, 40, 40, 0xff00ff00u));
    rig.brush.SetType(kBrushPen);
    rig.renderer.SetRendererType(kRendererOffsetCopy);
    rig.brush.sourceOffsetX = -60;
    rig.brush.sourceOffsetY = 0;
    rig.DrawDab(kCx, kCy, 1.0);
    EXPECT_EQ(rig.store32.GetPixel(100, 60), 0xff00ff00u); // copied from (40, 60)
    EXPECT_EQ(rig.store32.GetPixel(40, 60), 0xff00ff00u);  // the source stays
    EXPECT_EQ(rig.store32.GetPixel(125, 60), 0u);
}

TEST(StrokeComposite_DotLine, WidthOneLinesSetAndClearBits)
{
    TStrokeRig rig(200, 120);
    rig.depth = 1;
    rig.brush.SetType(kBrushPen);
    rig.renderer.SetRendererType(kRendererDotPen);
    rig.params.colour = 0xff000000u;
    rig.DrawWhole({{10.5, 20.5, 1.0}, {60.5, 20.5, 1.0}});
    EXPECT_EQ(rig.store1.GetPixel(10, 20) & 1, 1);
    EXPECT_EQ(rig.store1.GetPixel(59, 20) & 1, 1);
    EXPECT_EQ(rig.store1.GetPixel(30, 21) & 1, 0);
    EXPECT_EQ(rig.store1.GetPixel(30, 19) & 1, 0);

    rig.renderer.SetRendererType(kRendererDotEraser);
    rig.DrawWhole({{10.5, 20.5, 1.0}, {60.5, 20.5, 1.0}});
    EXPECT_EQ(rig.store1.GetPixel(30, 20) & 1, 0);
}

TEST(StrokeComposite_Merge, SelectionMixesInsideAndOutside)
{
    CBrushRenderer renderer;
    TiledImage32 inside, outside, dst;
    TiledImage8 selection;
    ASSERT_TRUE(inside.Resize(4, 1) && outside.Resize(4, 1) && dst.Resize(4, 1) && selection.Resize(4, 1));
    inside.Fill(0xffff0000u);
    outside.Fill(0xff0000ffu);
    selection.SetPixel(0, 0, 0);
    selection.SetPixel(1, 0, 255);
    selection.SetPixel(2, 0, 128);
    outside.SetPixel(3, 0, 0x000000ffu); // a transparent outside pixel takes the inside colour
    selection.SetPixel(3, 0, 128);
    renderer.MergeBySelection32(TRect(0, 0, 4, 1), dst, inside, outside, &selection);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xffff0000u);
    // div255(255 x 128) = 128, div255(255 x 127) = 127.
    EXPECT_EQ(dst.GetPixel(2, 0), 0xff80007fu);
    EXPECT_EQ(dst.GetPixel(3, 0), 0x80ff0000u);

    TiledImage8 in8, out8, dst8;
    ASSERT_TRUE(in8.Resize(2, 1) && out8.Resize(2, 1) && dst8.Resize(2, 1));
    in8.Fill(255);
    out8.Fill(0);
    renderer.MergeBySelection8(TRect(0, 0, 2, 1), dst8, in8, out8, &selection);
    EXPECT_EQ(dst8.GetPixel(0, 0), 0);
    EXPECT_EQ(dst8.GetPixel(1, 0), 255);
}

TEST(StrokeComposite_Blits, DepthChangingBlitsMoveValuesAndClip)
{
    TiledImage8 eight;
    TiledImage16 sixteen;
    ASSERT_TRUE(eight.Resize(300, 2) && sixteen.Resize(300, 2));
    eight.SetPixel(200, 1, 0x7f);
    TPaintOp8 copy;
    EXPECT_TRUE(BlitTiled8To16(copy, sixteen, 0, 0, eight, 0, 0, 300, 2));
    EXPECT_EQ(sixteen.GetPixel(200, 1), 0x7f00);
    TiledImage8 back;
    ASSERT_TRUE(back.Resize(300, 2));
    EXPECT_TRUE(BlitTiled16To8(copy, back, 0, 0, sixteen, 0, 0, 300, 2));
    EXPECT_EQ(back.GetPixel(200, 1), 0x7f);
    EXPECT_FALSE(BlitTiled16To8(copy, back, 400, 0, sixteen, 0, 0, 10, 2)); // nothing left after clipping

    TiledImage32 layer;
    TiledImage64 plane;
    ASSERT_TRUE(layer.Resize(10, 10) && plane.Resize(10, 10));
    layer.SetPixel(3, 3, 0x80ff4020u);
    TPaintOp64 copy64;
    EXPECT_TRUE(BlitTiled32To64(copy64, plane, 0, 0, layer, 0, 0, 10, 10));
    TiledImage32 out;
    ASSERT_TRUE(out.Resize(10, 10));
    TPaintOp32 copy32;
    EXPECT_TRUE(BlitTiled64To32(copy32, out, 0, 0, plane, 0, 0, 10, 10));
    EXPECT_EQ(out.GetPixel(3, 3), 0x80ff4020u);
}

}  // namespace stroke_composite_test
} // namespace vorn::test
