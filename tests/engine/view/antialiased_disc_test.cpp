// The small anti-aliased disc the dials and markers are drawn with: which
// pixels it touches, in which steps edge pixels are covered, and how it is
// clipped.
#include "engine/image/image32.h"
#include "engine/view/brush_cursor.h"

#include <gtest/gtest.h>

namespace antialiased_disc_test {

using vorn::CImage32;
using vorn::TDiscStyle;

struct Touched {
    int minX = 1 << 30;
    int maxX = -1;
    int minY = 1 << 30;
    int maxY = -1;
    int full = 0;
    int partial = 0;
};

Touched touched(const CImage32& image)
{
    Touched t;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned a = image.GetPixel(x, y) >> 24;
            if (a == 0)
                continue;
            t.minX = std::min(t.minX, x);
            t.maxX = std::max(t.maxX, x);
            t.minY = std::min(t.minY, y);
            t.maxY = std::max(t.maxY, y);
            (a == 255 ? t.full : t.partial) += 1;
        }
    return t;
}

TEST(AntialiasedDisc, RadiusFiveAtAnIntegerCentreStaysInItsBoxWithSampledEdges)
{
    CImage32 image(100, 100);
    image.Fill(0);
    vorn::DrawAntialiasedDisc(image, TDiscStyle{}, 50.0, 50.0, 5.0);
    const Touched t = touched(image);
    // The box of the disc is 45..56; samples sit at the upper left of their
    // sub-cells, so the far column and row (55, 56) stay empty.
    EXPECT_GE(t.minX, 45);
    EXPECT_LE(t.maxX, 56);
    EXPECT_GE(t.minY, 45);
    EXPECT_LE(t.maxY, 56);
    EXPECT_EQ(t.minX, 45);
    EXPECT_EQ(t.minY, 45);
    EXPECT_LT(t.maxX, 55);
    EXPECT_GT(t.full, 50);
    EXPECT_GT(t.partial, 10);
    // Edge pixels count 25 samples: alpha is a whole number of 255 / 25.
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x) {
            const unsigned a = image.GetPixel(x, y) >> 24;
            if (a == 0 || a == 255)
                continue;
            bool step = false;
            for (int k = 1; k < 25; ++k)
                step = step || a == static_cast<unsigned>(k * 255 / 25);
            EXPECT_TRUE(step) << "alpha " << a << " at (" << x << ", " << y << ")";
        }
}

TEST(AntialiasedDisc, ClippedAtTheBorderAndNothingOutside)
{
    struct Case {
        double cx;
        double cy;
        double r;
        bool drawsSomething;
    };
    const Case cases[] = {
        {0.0, 0.0, 6.0, true}, {19.5, 10.0, 4.0, true}, {-20.0, 5.0, 4.0, false}, {10.0, 45.0, 3.0, false},
        {10.0, 10.0, 2.0, true},
    };
    for (const Case& c : cases) {
        CImage32 image(20, 20);
        image.Fill(0);
        vorn::DrawAntialiasedDisc(image, TDiscStyle{}, c.cx, c.cy, c.r);
        const Touched t = touched(image);
        EXPECT_EQ(t.full + t.partial > 0, c.drawsSomething) << c.cx << ", " << c.cy;
    }
}

} // namespace antialiased_disc_test
