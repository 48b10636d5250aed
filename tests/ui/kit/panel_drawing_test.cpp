// The list panels' drawing helpers: the area sampler, the outline, the
// anti-aliased line with its opacity ramp, the super-sampled disc, the
// table gradient fill with its three edge modes and its mask, the icon
// rescaler and the coverage blit. Expected values come from the arithmetic
// of each rule, worked by hand or by an independent formula in the test.
#include "ui/kit/panel_drawing.h"

#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "engine/support/interface_style.h"
#include "engine/support/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace panel_drawing_test {

std::uint32_t Alpha(vorn::TBpp32 c)
{
    return c >> 24;
}

// What BlendPixel leaves on a transparent pixel for an opaque colour at an
// opacity: the alpha (opacity + 1) x 255 >> 8.
std::uint32_t AlphaOnClear(int opacity)
{
    return static_cast<std::uint32_t>(255 * (opacity + 1)) >> 8;
}

vorn::CImage32 Clear(int w, int h)
{
    vorn::CImage32 image(w, h);
    image.Fill(0);
    return image;
}

TEST(PanelDrawing_AreaAverage, WeightsByCoverageAndAlpha)
{
    vorn::CImage32 src(4, 4);
    src.Fill(0);
    src.SetPixel(0, 0, 0xffff0000u);
    src.SetPixel(1, 0, 0x80000000u | 0x0000ffu);
    src.SetPixel(0, 1, 0x00123456u); // transparent: its colour counts for nothing
    src.SetPixel(1, 1, 0xff00ff00u);
    src.SetPixel(2, 0, 0xffffffffu); // column 2 has weight 0 at 2:1
    // 1:1 gives each pixel back, a transparent one as 0.
    EXPECT_EQ(vorn::AreaAverageSample32(src, 0x10000, 0x10000, 0, 0), 0xffff0000u);
    EXPECT_EQ(vorn::AreaAverageSample32(src, 0x10000, 0x10000, 0, 1), 0u);
    // 2:1: pixels (0..1, 0..1) by their alpha; alpha by coverage only.
    const vorn::TBpp32 p = vorn::AreaAverageSample32(src, 0x20000, 0x20000, 0, 0);
    const std::uint32_t sumA = 255 + 128 + 0 + 255;
    EXPECT_EQ(Alpha(p), sumA * 255 / (4 * 255));
    EXPECT_EQ((p >> 16) & 0xffu, 255u * 255 / sumA);
    EXPECT_EQ((p >> 8) & 0xffu, 255u * 255 / sumA);
    EXPECT_EQ(p & 0xffu, 255u * 128 / sumA);
    // A wholly transparent area is transparent black.
    EXPECT_EQ(vorn::AreaAverageSample32(src, 0x20000, 0x20000, 1, 1), 0u);
}

TEST(PanelDrawing_Outline, SpansAtLeastTwoColumnsAndRows)
{
    const struct {
        int w;
        int h;
        int right;
        int bottom;
    } kCases[] = {{5, 4, 4, 3}, {1, 4, 1, 3}, {0, 4, 1, 3}, {5, 1, 4, 1}};
    for (const auto& c : kCases) {
        vorn::CImage32 image = Clear(8, 8);
        (void)vorn::DrawRectOutline32(image, 1, 1, c.w, c.h, 0xff000000u, 255);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool onEdge = (x == 1 || x == 1 + c.right) && y >= 1 && y <= 1 + c.bottom;
                const bool onTopOrBottom = (y == 1 || y == 1 + c.bottom) && x >= 1 && x <= 1 + c.right;
                EXPECT_EQ(Alpha(image.GetPixel(x, y)) != 0, onEdge || onTopOrBottom)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
    // Height 2: the side lines run from row y + 1 back to row y and blend
    // those pixels a second time.
    vorn::CImage32 image = Clear(6, 6);
    (void)vorn::DrawRectOutline32(image, 0, 0, 4, 2, 0xff000000u, 128);
    EXPECT_GT(Alpha(image.GetPixel(0, 0)), Alpha(image.GetPixel(1, 0)));
    EXPECT_EQ(Alpha(image.GetPixel(1, 0)), AlphaOnClear(128));
}

TEST(PanelDrawing_LineAA, OutsideTheImageReturnsFalseAndTouchesNothing)
{
    vorn::CImage32 image = Clear(10, 10);
    EXPECT_FALSE(vorn::DrawLineAA32(image, 20.0, 2.0, 255, 30.0, 5.0, 255, 0xff000000u));
    EXPECT_FALSE(vorn::DrawLineAA32(image, -5.0, -3.0, 255, -1.0, -9.0, 255, 0xff000000u));
    EXPECT_FALSE(vorn::DrawLineAA32(image, std::nan(""), 1.0, 255, 3.0, 3.0, 255, 0xff000000u));
    EXPECT_TRUE(image.IsTransparent());
    // Crossing the image's rows far away from its columns: once clipped to
    // the columns the line lies far below; nothing is drawn, nothing wraps.
    (void)vorn::DrawLineAA32(image, -1.0e12, 5.0, 255, 1.0e12, 9.0e11, 255, 0xff000000u);
    EXPECT_TRUE(image.IsTransparent());
}

TEST(PanelDrawing_LineAA, SplitsEachStepBetweenTwoPixels)
{
    // From (0, 2) to (10, 3): the minor coordinate rises by 65536 / 10 =
    // 6553 per column. At column 5 it is 2 x 65536 + 32765: fraction
    // (32765 >> 8) & 255 = 127, so row 2 gets 255 x 128 / 255 and row 3
    // 255 x 127 / 255.
    vorn::CImage32 image = Clear(12, 6);
    EXPECT_TRUE(vorn::DrawLineAA32(image, 0.0, 2.0, 255, 10.0, 3.0, 255, 0xff000000u));
    EXPECT_EQ(Alpha(image.GetPixel(5, 2)), AlphaOnClear(128));
    EXPECT_EQ(Alpha(image.GetPixel(5, 3)), AlphaOnClear(127));
    EXPECT_EQ(Alpha(image.GetPixel(0, 2)), 255u);
    EXPECT_EQ(Alpha(image.GetPixel(0, 3)), 0u);
    EXPECT_EQ(Alpha(image.GetPixel(11, 2)), 0u) << "one pixel per column, ends included";
    // End points that truncate to one pixel: one pair at the start opacity.
    vorn::CImage32 dot = Clear(4, 4);
    EXPECT_TRUE(vorn::DrawLineAA32(dot, 1.2, 1.0, 100, 1.7, 1.4, 200, 0xff000000u));
    EXPECT_EQ(Alpha(dot.GetPixel(1, 1)), AlphaOnClear(100));
    int painted = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            painted += Alpha(dot.GetPixel(x, y)) != 0;
    EXPECT_EQ(painted, 1);
}

TEST(PanelDrawing_LineAA, EachOpacityStaysAtItsOwnPoint)
{
    // Opacity 0 at x = 0 rising to 255 at x = 255, drawn both ways.
    for (bool reversed : {false, true}) {
        vorn::CImage32 image = Clear(256, 2);
        if (reversed) {
            EXPECT_TRUE(vorn::DrawLineAA32(image, 255.0, 0.0, 255, 0.0, 0.0, 0, 0xff000000u));
        } else {
            EXPECT_TRUE(vorn::DrawLineAA32(image, 0.0, 0.0, 0, 255.0, 0.0, 255, 0xff000000u));
        }
        for (int x : {0, 1, 100, 200, 255})
            EXPECT_EQ(Alpha(image.GetPixel(x, 0)), x == 0 ? 0u : AlphaOnClear(x)) << x << " reversed " << reversed;
    }
}

TEST(PanelDrawing_Disc, CoversItsCircleAndStaysInItsBox)
{
    vorn::CImage32 image = Clear(40, 40);
    vorn::TDiscStyle style;
    EXPECT_TRUE(vorn::FillDiscOp32(image, style, 10.0, 20.0, 5.0));
    double covered = 0.0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint32_t a = Alpha(image.GetPixel(x, y));
            const bool inBox = x >= 5 && x <= 16 && y >= 15 && y <= 26;
            if (!inBox) {
                EXPECT_EQ(a, 0u) << x << "," << y;
            }
            covered += a / 255.0;
            // A pixel whose four corners lie inside gets the full opacity.
            const double cx = 10.0;
            const double cy = 20.0;
            bool allInside = true;
            for (int dy : {0, 1})
                for (int dx : {0, 1})
                    allInside = allInside && std::hypot(x + dx - cx, y + dy - cy) < 4.99;
            if (allInside) {
                EXPECT_EQ(a, 255u) << x << "," << y;
            }
        }
    EXPECT_NEAR(covered, M_PI * 25.0, 25.0 * M_PI * 0.05);

    // Without anti-aliasing every pixel is all or nothing.
    vorn::CImage32 hard = Clear(40, 40);
    style.antiAlias = false;
    EXPECT_TRUE(vorn::FillDiscOp32(hard, style, 10.0, 20.0, 2.5));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint32_t a = Alpha(hard.GetPixel(x, y));
            EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
        }

    // Degenerate styles neither hang nor divide by zero; a disc beside the
    // image draws nothing.
    vorn::TDiscStyle odd;
    odd.samples = 0;
    odd.stepX = 0;
    odd.stepY = -3;
    vorn::CImage32 small = Clear(8, 8);
    EXPECT_TRUE(vorn::FillDiscOp32(small, odd, 4.0, 4.0, 2.0));
    EXPECT_FALSE(vorn::FillDiscOp32(small, style, 100.0, 100.0, 3.0));
    EXPECT_FALSE(vorn::FillDiscOp32(small, style, 4.0, 4.0, std::nan("")));
}

// A table whose entry i is opaque with i in its green and blue bytes, so a
// painted pixel tells which entry it took.
std::vector<vorn::TBpp32> IndexTable()
{
    std::vector<vorn::TBpp32> table(65536);
    for (int i = 0; i < 65536; ++i)
        table[static_cast<std::size_t>(i)] = 0xff000000u | static_cast<vorn::TBpp32>(i);
    return table;
}

int IndexAt(const vorn::CImage32& image, int x, int y)
{
    return static_cast<int>(image.GetPixel(x, y) & 0xffffu);
}

TEST(PanelDrawing_Gradient, LinearClampRepeatAndMirror)
{
    std::vector<vorn::TBpp32> table = IndexTable();
    vorn::TBpp32* entries = table.data();
    // A line 256 pixels long: column px is at px / 256 of the table, a
    // fraction exact in binary, so the expected index is exact.
    for (int mode : {0, 1, 2}) {
        vorn::CImage32 image = Clear(300, 1);
        vorn::TGradientLine line;
        line.Set(20.0, 0.0, 276.9, 0.0, 0, mode); // the end truncates to 276
        ASSERT_TRUE(vorn::FillGradientTable32(image, nullptr, vorn::TRect(0, 0, 300, 1), 0, 0, line, &entries));
        for (int px = 0; px < 300; ++px) {
            const long long t = (px - 20) * 65535LL / 256; // truncated toward zero
            int expected = 0;
            if (mode == 0)
                expected = t < 0 ? 0 : t > 65534 ? 65535 : static_cast<int>(t);
            else if (mode == 1)
                expected = static_cast<int>(t & 0xffff);
            else
                expected = static_cast<int>((std::llabs(t) & 0x10000) ? 65535 - (std::llabs(t) & 0xffff)
                                                                        : (std::llabs(t) & 0xffff));
            ASSERT_EQ(IndexAt(image, px, 0), expected) << "mode " << mode << " px " << px;
        }
    }
}

TEST(PanelDrawing_Gradient, RadialMeasuresTheDistanceFromTheStart)
{
    std::vector<vorn::TBpp32> table = IndexTable();
    vorn::TBpp32* entries = table.data();
    vorn::CImage32 image = Clear(16, 16);
    vorn::TGradientLine line;
    line.Set(0.0, 0.0, 10.0, 0.0, 1, 0);
    ASSERT_TRUE(vorn::FillGradientTable32(image, nullptr, vorn::TRect(0, 0, 16, 16), 0, 0, line, &entries));
    EXPECT_EQ(IndexAt(image, 0, 0), 0);
    EXPECT_EQ(IndexAt(image, 3, 4), 5 * 65535 / 10) << "distance 5";
    EXPECT_EQ(IndexAt(image, 6, 8), 65535) << "distance 10";
    EXPECT_EQ(IndexAt(image, 15, 15), 65535) << "clamped beyond the end";
    // The offsets shift where each pixel is evaluated.
    vorn::CImage32 shifted = Clear(4, 4);
    ASSERT_TRUE(vorn::FillGradientTable32(shifted, nullptr, vorn::TRect(0, 0, 4, 4), 3, 4, line, &entries));
    EXPECT_EQ(IndexAt(shifted, 0, 0), 5 * 65535 / 10);
    // Another kind paints entry 0 everywhere.
    line.shape = 5;
    ASSERT_TRUE(vorn::FillGradientTable32(image, nullptr, vorn::TRect(0, 0, 16, 16), 0, 0, line, &entries));
    EXPECT_EQ(IndexAt(image, 9, 9), 0);
}

TEST(PanelDrawing_Gradient, RefusalsMasksAndAMissingTable)
{
    std::vector<vorn::TBpp32> table = IndexTable();
    vorn::TBpp32* entries = table.data();
    vorn::CImage32 image = Clear(8, 8);
    vorn::TGradientLine line;
    line.Set(2.3, 1.0, 2.9, 1.8, 0, 0); // truncates to one point
    EXPECT_FALSE(vorn::FillGradientTable32(image, nullptr, vorn::TRect(0, 0, 8, 8), 0, 0, line, &entries));
    EXPECT_TRUE(image.IsTransparent());
    line.Set(0.0, 0.0, 1.0e300, 0.0, 0, 0);
    EXPECT_FALSE(vorn::FillGradientTable32(image, nullptr, vorn::TRect(0, 0, 8, 8), 0, 0, line, &entries));

    // The mask gates; its values do not weigh. Absent tiles read their fill.
    vorn::TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(6, 8));
    mask.SetPixel(1, 1, 1);
    mask.SetPixel(2, 1, 255);
    line.Set(0.0, 0.0, 8.0, 0.0, 0, 0);
    ASSERT_TRUE(vorn::FillGradientTable32(image, &mask, vorn::TRect(0, 0, 8, 8), 0, 0, line, &entries));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Alpha(image.GetPixel(x, y)) != 0, y == 1 && (x == 1 || x == 2)) << x << "," << y;
    EXPECT_EQ(Alpha(image.GetPixel(1, 1)), 255u);

    // No table: one is made (transparent, so nothing shows) and handed back.
    vorn::TBpp32* made = nullptr;
    vorn::CImage32 other = Clear(8, 8);
    ASSERT_TRUE(vorn::FillGradientTable32(other, nullptr, vorn::TRect(0, 0, 8, 8), 0, 0, line, &made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made[0], 0u);
    EXPECT_EQ(made[65535], 0u);
    EXPECT_TRUE(other.IsTransparent());
    vorn::Free(made);
    EXPECT_FALSE(vorn::FillGradientTable32(other, nullptr, vorn::TRect(0, 0, 8, 8), 0, 0, line, nullptr));
}

TEST(PanelDrawing_RescaleIcon, NearestWhenEnlargingAveragesWhenReducing)
{
    vorn::CImage32 icon(2, 2);
    icon.SetPixel(0, 0, 0xffff0000u);
    icon.SetPixel(1, 0, 0xff00ff00u);
    icon.SetPixel(0, 1, 0xff0000ffu);
    icon.SetPixel(1, 1, 0xffffffffu);
    vorn::CImage32 big(2, 2);
    ASSERT_TRUE(big.Assign(icon));
    ASSERT_TRUE(vorn::RescaleIcon32(big, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.GetPixel(x, y), icon.GetPixel(x / 2, y / 2)) << x << "," << y;
    ASSERT_TRUE(vorn::RescaleIcon32(big, 2, 2));
    EXPECT_TRUE(big.Equals(icon)) << "2:1 averages each 2 x 2 block of one colour";
    ASSERT_TRUE(vorn::RescaleIcon32(big, 1, 1));
    EXPECT_EQ(big.GetPixel(0, 0), 0xff7f7f7fu);
    // 0 or less: the UI scale (1 here) times the size, which changes nothing.
    ASSERT_TRUE(vorn::RescaleIcon32(icon, 0, -1));
    EXPECT_EQ(icon.width, 2);
}

TEST(PanelDrawing_Blit8, PaintsCoverageInTheColour)
{
    vorn::CImage8 coverage(3, 1);
    coverage.SetPixel(0, 0, 0);
    coverage.SetPixel(1, 0, 255);
    coverage.SetPixel(2, 0, 128);
    vorn::CImage32 target(5, 2);
    target.Fill(0xffffffffu);
    vorn::TPaintOp32 op;
    op.mode = vorn::EPaintMode::kColourNormal;
    op.coverageColour = 0xff000000u;
    EXPECT_TRUE(vorn::BlitImage8To32(op, target, 2, 1, coverage));
    EXPECT_EQ(target.GetPixel(2, 1), 0xffffffffu);
    EXPECT_EQ(target.GetPixel(3, 1), 0xff000000u);
    EXPECT_NEAR(static_cast<int>(target.GetPixel(4, 1) & 0xff), 127, 1);
    EXPECT_EQ(target.GetPixel(3, 0), 0xffffffffu);
    EXPECT_FALSE(vorn::BlitImage8To32(op, target, 9, 0, coverage));
}

}  // namespace panel_drawing_test
