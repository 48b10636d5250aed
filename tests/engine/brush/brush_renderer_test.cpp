// Whole strokes of every round-dab brush type into 32-, 8- and 1-bit
// layers and the selection; replays; big dabs on worker threads.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/tip_set.h"
#include "engine/image/image32.h"
#include "engine/support/parallel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorn::test {
namespace brush_renderer_test {

// A recorded stroke: a shallow zig-zag across the layer with varying
// pressure, crossing the edge between the blue left half and the empty
// right half that the fixtures paint.
const std::vector<TRecordedSample>& RecordedStroke()
{
    static const std::vector<TRecordedSample> samples = {
        {20.3, 40.7, 0.30}, {35.9, 44.1, 0.55}, {52.2, 47.6, 0.80}, {70.4, 44.0, 1.00}, {88.8, 40.2, 0.90},
        {104.1, 45.5, 0.75}, {121.7, 49.9, 0.60}, {139.0, 45.3, 0.85}, {157.6, 41.8, 1.00}, {175.2, 44.4, 0.40},
    };
    return samples;
}

// The left half painted: opaque blue on 32-bit, ink 200 on 8-bit, bits on
// 1-bit, so erasing, smudging, mixing and blurring have something to move.
void PaintLeftHalf(TStrokeRig& rig)
{
    const int half = rig.width / 2;
    ASSERT_TRUE(rig.store32.FillRect(0, 0, half, rig.height, 0xff0000ffu));
    ASSERT_TRUE(rig.store8.FillRect(0, 0, half, rig.height, 200));
    ASSERT_TRUE(rig.store1.FillRect(0, 0, half, rig.height, 1));
}

struct TTypeCase {
    int type;
    const char* name;
    // A column the stroke crosses and must have changed.
    int changedX;
};

const TTypeCase kTypes[] = {
    {kBrushPen, "pen", 150},       {kBrushAir, "air", 150},    {kBrushWatercolor, "wc", 150},
    {kBrushEraser, "eraser", 50},  {kBrushEdge, "edge", 150},  {kBrushBlur, "blur", 100},
    {kBrushFinger, "finger", 101}, {kBrushMix, "mix", 101},    {kBrushPattern, "pattern", 150},
};

// A 4 x 4 checker tip: the pattern brush tiles it through its coverage.
std::unique_ptr<TBrushTipSet> CheckerTips()
{
    auto tips = std::make_unique<TBrushTipSet>();
    CImage32 checker;
    EXPECT_TRUE(checker.Resize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.SetPixel(x, y, (x + y) % 2 ? 0xff000000u : 0xffffffffu);
    tips->SetTip(checker, 0);
    return tips;
}

TEST(BrushRenderer_Types, EveryTypePaintsEveryDepthItWorksOn)
{
    const auto tips = CheckerTips();
    for (int depth : {32, 8, 1}) {
        for (const TTypeCase& tc : kTypes) {
            if (!CBrushRenderer::TypeWorksOnDepth(tc.type, depth))
                continue;
            TStrokeRig rig(200, 90);
            rig.depth = depth;
            PaintLeftHalf(rig);
            rig.SetType(tc.type);
            rig.brush.tips = tips.get();
            rig.params.size = 16.0;
            rig.params.colour = 0xff202020u;
            std::vector<std::uint32_t> before;
            for (int y = 34; y <= 54; ++y)
                before.push_back(rig.Pixel(tc.changedX, y));
            const std::uint32_t farBefore = rig.Pixel(tc.changedX, 85);
            rig.Draw(RecordedStroke());
            const std::string what = std::string(tc.name) + " depth " + std::to_string(depth);
            // Somewhere across the stroke's band (a 1-bit edge stroke sets
            // only its outline and clears its body).
            bool changedAlong = false;
            for (int y = 34; y <= 54; ++y)
                changedAlong = changedAlong || rig.Pixel(tc.changedX, y) != before[static_cast<std::size_t>(y - 34)];
            EXPECT_TRUE(changedAlong) << what;
            EXPECT_EQ(rig.Pixel(tc.changedX, 85), farBefore) << what;
        }
    }
}

TEST(BrushRenderer_Types, OneBitLayersRefuseTheColourMovingTypes)
{
    for (int t : {kBrushWatercolor, kBrushBlur, kBrushFinger, kBrushMix, kBrushBitmapWc, kBrushScatterWc})
        EXPECT_FALSE(CBrushRenderer::TypeWorksOnDepth(t, 1)) << t;
    for (int t : {kBrushPen, kBrushAir, kBrushEraser, kBrushEdge, kBrushPattern, kRendererDotPen})
        EXPECT_TRUE(CBrushRenderer::TypeWorksOnDepth(t, 1)) << t;
    EXPECT_TRUE(CBrushRenderer::TypeWorksOnDepth(kBrushWatercolor, 8));
}

TEST(BrushRenderer_Replay, ARecordedStrokeGivesIdenticalPixelsTwice)
{
    const auto tips = CheckerTips();
    for (int depth : {32, 8, 1}) {
        for (const TTypeCase& tc : kTypes) {
            if (!CBrushRenderer::TypeWorksOnDepth(tc.type, depth))
                continue;
            std::uint64_t sums[2] = {};
            for (std::uint64_t& sum : sums) {
                TStrokeRig rig(200, 90);
                rig.depth = depth;
                PaintLeftHalf(rig);
                rig.SetType(tc.type);
                rig.brush.tips = tips.get();
                rig.brush.pressTrans = true;
                rig.params.size = 14.0;
                rig.Draw(RecordedStroke());
                sum = rig.Checksum();
            }
            EXPECT_EQ(sums[0], sums[1]) << tc.name << " depth " << depth;
        }
    }
}

TEST(BrushRenderer_Replay, NoTypeDrawsNothingAndCompositesNothing)
{
    TStrokeRig rig(200, 90);
    PaintLeftHalf(rig);
    const std::uint64_t before = rig.Checksum();
    rig.brush.SetType(kBrushPen);
    rig.renderer.SetRendererType(kRendererNone);
    rig.Draw(RecordedStroke());
    EXPECT_EQ(rig.Checksum(), before);
    EXPECT_TRUE(rig.path.dirty.IsNull());
}

TEST(BrushRenderer_Bands, BigDabsOnWorkerThreadsEqualTheSingleThreadPath)
{
    // Size 640: radius 320 (448 for the soft types), drawn in bands
    // (kDabBandRadius).
    for (int type : {kBrushPen, kBrushAir, kBrushWatercolor, kBrushEraser, kBrushMix}) {
        std::uint64_t sums[2] = {};
        for (int pass = 0; pass < 2; ++pass) {
            SetMultithreadingEnabled(pass == 0);
            TStrokeRig rig(640, 480);
            PaintLeftHalf(rig);
            rig.SetType(type);
            rig.params.size = 640.0;
            rig.Draw({{200.5, 240.5, 1.0}, {260.0, 250.0, 0.8}, {330.0, 235.0, 1.0}, {420.0, 240.0, 0.9}});
            sums[pass] = rig.Checksum();
        }
        SetMultithreadingEnabled(true);
        EXPECT_EQ(sums[0], sums[1]) << type;
    }
}

TEST(BrushRenderer_Selection, PaintStaysInsideTheSelection)
{
    // Selection: the top half of the canvas only.
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(200, 90));
    ASSERT_TRUE(selection.FillRect(0, 0, 200, 45, 255));
    for (int depth : {32, 8, 1}) {
        TStrokeRig rig(200, 90);
        rig.depth = depth;
        rig.selection = &selection;
        rig.SetType(kBrushPen);
        rig.params.size = 20.0;
        rig.params.colour = 0xff000000u;
        rig.Draw({{20.5, 45.5, 1.0}, {100.5, 45.5, 1.0}, {180.5, 45.5, 1.0}});
        EXPECT_NE(rig.Pixel(100, 40), 0u) << depth;
        EXPECT_EQ(rig.Pixel(100, 50), 0u) << depth;
    }
}

TEST(BrushRenderer_Selection, TheSelectPenPaintsAndErasesTheMask)
{
    // The selection is an 8-bit target of its own: black ink selects fully,
    // erasing deselects.
    TStrokeRig rig(200, 90);
    rig.depth = 8;
    rig.SetType(kBrushPen);
    rig.params.colour = 0xff000000u;
    rig.Draw(RecordedStroke());
    EXPECT_EQ(rig.store8.GetPixel(70, 44), 255);
    EXPECT_EQ(rig.store8.GetPixel(70, 80), 0);
    rig.renderer.SetEraseMode(true);
    rig.Draw({{60.5, 44.5, 1.0}, {80.5, 44.5, 1.0}});
    EXPECT_EQ(rig.store8.GetPixel(70, 44), 0);
    EXPECT_EQ(rig.store8.GetPixel(121, 49), 255);
}

TEST(BrushRenderer_Offset, LayerOffsetMovesPlanesNotTheStore)
{
    // The layer sits at (30, 10) on the canvas: the selection (canvas
    // coordinates) covers canvas x < 100, that is layer x < 70.
    TiledImage8 selection;
    ASSERT_TRUE(selection.Resize(230, 100));
    ASSERT_TRUE(selection.FillRect(0, 0, 100, 100, 255));
    TStrokeRig rig(200, 90);
    rig.selection = &selection;
    rig.SetType(kBrushPen);
    rig.Begin();
    ASSERT_TRUE(rig.work.Resize(230, 100));
    rig.renderer.SetLayerOffset(30, 10);
    TRect dirty;
    for (const TRecordedSample& s : {TRecordedSample{20.5, 40.5, 1.0}, TRecordedSample{120.5, 40.5, 1.0}}) {
        TStrokeSample sample;
        sample.x = s.x;
        sample.y = s.y;
        sample.pressure = s.pressure;
        rig.path.AddSample(sample, 1.0, true, false);
    }
    rig.renderer.DrawSegment(rig.path, dirty, rig.params, 0, 2);
    EXPECT_EQ(rig.store32.GetPixel(60, 40), 0xffff0000u);
    EXPECT_EQ(rig.store32.GetPixel(80, 40), 0u);
    EXPECT_EQ(rig.work.plane8A.GetPixel(90, 50), 255);
}

}  // namespace brush_renderer_test
} // namespace vorn::test

namespace vorn::test {
namespace brush_renderer_test {

TEST(BrushRenderer_Blur, BlurredEdgesKeepTheirColourWithKernelAndBoxRadii)
{
    // Opaque blue beside transparency: alpha-weighted averaging fades the
    // blue out without darkening it, for a small blur radius (sampled
    // kernel) and a large one (box passes).
    for (double size : {16.0, 400.0}) {
        TStrokeRig rig(640, 200);
        PaintLeftHalf(rig);
        rig.SetType(kBrushBlur);
        rig.brush.options.value[0] = 100;
        rig.params.size = size;
        rig.Draw({{300.5, 100.5, 1.0}, {340.0, 102.0, 1.0}});
        int changed = 0;
        for (int y = 0; y < 200; y += 2)
            for (int x = 250; x < 390; ++x) {
                const TBpp32 p = rig.store32.GetPixel(x, y);
                if (p == (x < 320 ? 0xff0000ffu : 0u))
                    continue;
                ++changed;
                // Faint enough to round to alpha 0, it still carries blue.
                ASSERT_EQ(p & 0x00ffffffu, 0x0000ffu) << x << "," << y << " size " << size;
            }
        EXPECT_GT(changed, 10) << size;
    }
}

}  // namespace brush_renderer_test
} // namespace vorn::test
