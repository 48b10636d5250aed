// The finger and mix brushes move the colour already on the layer.
#include "stroke_rig.h"

#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace finger_mix_test {

// Blue on the left of x = 100, transparent on the right; a stroke from the
// blue into the empty half.
void BlueLeft(TStrokeRig& rig)
{
    ASSERT_TRUE(rig.store32.FillRect(0, 0, 100, rig.height, 0xff0000ffu));
    ASSERT_TRUE(rig.store8.FillRect(0, 0, 100, rig.height, 200));
}

const std::vector<TRecordedSample> kIntoTheEmptyHalf = {
    {80.5, 40.5, 1.0}, {90.5, 40.5, 1.0}, {100.5, 40.5, 1.0}, {110.5, 40.5, 1.0}, {120.5, 40.5, 1.0}};

TEST(FingerMix_Finger, DragsColourAlongTheStroke)
{
    for (int depth : {32, 8}) {
        TStrokeRig rig(200, 80);
        rig.depth = depth;
        BlueLeft(rig);
        rig.SetType(kBrushFinger);
        rig.Draw(kIntoTheEmptyHalf);
        // Paint arrives right of the edge.
        if (depth == 32) {
            const std::uint32_t p = rig.store32.GetPixel(104, 40);
            EXPECT_GT(p >> 24, 0u);
            EXPECT_EQ(p & 0x00ffffffu, 0x0000ffu);
        } else {
            EXPECT_GT(rig.store8.GetPixel(104, 40), 0);
            EXPECT_LT(rig.store8.GetPixel(104, 40), 200);
        }
        EXPECT_EQ(rig.Pixel(104, 75), 0u);
    }
}

TEST(FingerMix_Finger, FirstDabAndEmptyAreasChangeNothing)
{
    // One dab: the source shift is (0, 0), each pixel mixed with itself.
    TStrokeRig one(200, 80);
    BlueLeft(one);
    const std::uint64_t before = one.Checksum();
    one.SetType(kBrushFinger);
    one.DrawDab(100.5, 40.5, 1.0);
    EXPECT_EQ(one.Checksum(), before);

    // A stroke over a fully transparent area keeps it transparent.
    TStrokeRig empty(200, 80);
    empty.SetType(kBrushFinger);
    empty.Draw({{120.5, 40.5, 1.0}, {150.5, 40.5, 1.0}, {180.5, 40.5, 1.0}});
    EXPECT_EQ(empty.Checksum(), TStrokeRig(200, 80).Checksum());
}

TEST(FingerMix_Finger, ProtectAlphaKeepsTheAlpha)
{
    TStrokeRig rig(200, 80);
    BlueLeft(rig);
    ASSERT_TRUE(rig.store32.FillRect(100, 0, 100, 80, 0x80ff0000u));
    rig.SetType(kBrushFinger);
    rig.renderer.SetProtectAlpha(true);
    rig.Draw(kIntoTheEmptyHalf);
    for (int x = 95; x < 125; ++x)
        EXPECT_EQ(rig.store32.GetPixel(x, 40) >> 24, x < 100 ? 0xffu : 0x80u) << x;
    // The colour moved: blue now mixes into the red half.
    EXPECT_NE(rig.store32.GetPixel(104, 40), 0x80ff0000u);
}

TEST(FingerMix_Finger, TinyDabsChangeNothing)
{
    // Radius below 2 after the soft factor: trunc(8r)^2 / 256 is 0.
    TStrokeRig rig(200, 80);
    BlueLeft(rig);
    const std::uint64_t before = rig.Checksum();
    rig.SetType(kBrushFinger);
    rig.params.size = 2.6; // 1.3 x 1.4 = 1.82
    rig.Draw(kIntoTheEmptyHalf);
    EXPECT_EQ(rig.Checksum(), before);
}

TEST(FingerMix_Mix, BlendsTheMeanUnderTheDab)
{
    TStrokeRig rig(200, 80);
    ASSERT_TRUE(rig.store32.FillRect(0, 0, 100, 80, 0xff0000ffu));
    ASSERT_TRUE(rig.store32.FillRect(100, 0, 100, 80, 0xffff0000u));
    rig.SetType(kBrushMix);
    rig.Draw(kIntoTheEmptyHalf);
    // The dabs paint the mean of a disc narrower than themselves, so the
    // blue is carried over the red; at the stroke's end the red ahead of the
    // last dab mixes in.
    const std::uint32_t carried = rig.store32.GetPixel(110, 40);
    EXPECT_EQ(carried >> 24, 0xffu);
    EXPECT_GT(carried & 0xff, 0x80u);
    bool mixed = false;
    for (int x = 120; x < 140; ++x) {
        const std::uint32_t p = rig.store32.GetPixel(x, 40);
        mixed = mixed || (((p >> 16) & 0xff) > 0x20 && (p & 0xff) > 0x20);
    }
    EXPECT_TRUE(mixed);
    EXPECT_EQ(rig.store32.GetPixel(100, 75), 0xffff0000u);
}

TEST(FingerMix_Mix, NothingToMixPaintsNothing)
{
    for (int depth : {32, 8}) {
        TStrokeRig rig(200, 80);
        rig.depth = depth;
        rig.SetType(kBrushMix);
        rig.Draw(kIntoTheEmptyHalf);
        EXPECT_EQ(rig.Checksum(), TStrokeRig(200, 80).Checksum()) << depth;
    }
}

}  // namespace finger_mix_test
} // namespace vorn::test
