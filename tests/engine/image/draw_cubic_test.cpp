#include "engine/image/draw_cubic.h"

#include "engine/image/image32.h"
#include "engine/support/cubic_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace draw_cubic_test {

TEST(DrawCubic, StraightSegmentPaintsItsRowFromEndToEnd)
{
    // Handles at the thirds: x(t) = 2 + 28 t, so the lines join at x = 2, 6,
    // ..., 30 (4 / L = 1 / 7 of the segment each).
    TCubicSegment xs;
    TCubicSegment ys;
    xs.Set(2.0, 2.0 + 28.0 / 3.0, 2.0 + 56.0 / 3.0, 30.0);
    ys.Set(5.0, 5.0, 5.0, 5.0);
    CImage32 image(40, 10);
    image.Fill(0);
    DrawCubic32(image, 0xff00ff00u, xs, ys);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            const TBpp32 p = image.GetPixel(x, y);
            if (y != 5 || x < 2 || x > 31) {
                EXPECT_EQ(p, 0u) << x << "," << y;
            } else if (x <= 30) {
                EXPECT_EQ(p, 0xff00ff00u) << x << "," << y;
            }
        }
}

TEST(DrawCubic, CurveIsDrawnConnectedAndCloseToThePolynomial)
{
    TCubicSegment xs;
    TCubicSegment ys;
    xs.Set(5.0, 60.0, 10.0, 70.0);
    ys.Set(60.0, -10.0, 5.0, 50.0);
    CImage32 image(80, 70);
    image.Fill(0);
    DrawCubic32(image, 0xffffffffu, xs, ys);
    // Every point of the curve has a painted pixel next to it...
    for (int k = 0; k <= 1000; ++k) {
        const double t = k / 1000.0;
        const int cx = static_cast<int>(xs.Evaluate(t) + 0.5);
        const int cy = static_cast<int>(ys.Evaluate(t) + 0.5);
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || image.GetPixel(cx + dx, cy + dy) != 0;
        EXPECT_TRUE(near) << "t=" << t;
    }
    // ...and every painted pixel lies within two pixels of the curve, which
    // the last line follows past t = 1 to the end of its step.
    const double reach = 1.0 + 4.0 / SegmentLength(xs, ys, 4);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) {
            if (image.GetPixel(x, y) == 0)
                continue;
            double best = 1e9;
            for (int k = 0; k <= 2000; ++k) {
                const double t = reach * k / 2000.0;
                best = std::min(best, std::hypot(xs.Evaluate(t) - x, ys.Evaluate(t) - y));
            }
            EXPECT_LT(best, 2.0) << x << "," << y;
        }
}

TEST(DrawCubic, ZeroOrInfiniteLengthDrawsNothing)
{
    CImage32 image(10, 10);
    image.Fill(0);
    TCubicSegment point;
    point.Set(3.0, 3.0, 3.0, 3.0);
    DrawCubic32(image, 0xffffffffu, point, point);
    TCubicSegment endless;
    endless.Set(0.0, 0.0, std::numeric_limits<double>::infinity(), 5.0);
    DrawCubic32(image, 0xffffffffu, endless, point);
    EXPECT_TRUE(image.IsUniform(0));
}

}  // namespace draw_cubic_test
} // namespace vorn
