#include "engine/image/line_draw.h"

#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace vorn {
namespace line_draw_test {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PaintedPixels(const CImage32& image)
{
    PixelSet out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.GetPixel(x, y) != 0)
                out.insert({x, y});
    return out;
}

struct LineCase {
    double x0, y0, x1, y1;
    PixelSet pixels;
};

TEST(LineDraw_Line, PaintsOnePixelPerMajorStepWithTheMinorRoundedHalfUp)
{
    const LineCase cases[] = {
        // x-major, slope 0.5: minor 0, 0.5, 1, 1.5, 2 rounds to 0, 1, 1, 2, 2.
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // The same line given backwards paints the same pixels.
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // y-major, the roles exchanged.
        {1, 0, 2, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
        // Clipped on the left and right: only x = 0..9 of row 5.
        {-10, 5, 20, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        // A single point.
        {3, 3, 3, 3, {{3, 3}}},
    };
    for (const LineCase& c : cases) {
        CImage32 image(10, 10);
        image.Fill(0);
        EXPECT_TRUE(DrawLine32(image, c.x0, c.y0, c.x1, c.y1, 0xff123456u, 255));
        EXPECT_EQ(PaintedPixels(image), c.pixels) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
        for (const auto& p : c.pixels)
            EXPECT_EQ(image.GetPixel(p.first, p.second), 0xff123456u);
    }
}

TEST(LineDraw_Line, MissingTheImageOrNotFiniteGivesFalseAndPaintsNothing)
{
    CImage32 image(10, 10);
    image.Fill(0);
    EXPECT_FALSE(DrawLine32(image, -5, -1, -1, -3, 0xffffffffu, 255));
    EXPECT_FALSE(DrawLine32(image, 11, 2, 30, 8, 0xffffffffu, 255));
    EXPECT_FALSE(DrawLine32(image, 0, 0, std::numeric_limits<double>::quiet_NaN(), 5, 0xffffffffu, 255));
    // Clipping shortens the major axis only: the minor coordinate here is
    // billions of pixels away and must be skipped, not converted.
    EXPECT_TRUE(DrawLine32(image, 0, 5e9, 2e10, -5e9, 0xffffffffu, 255));
    EXPECT_TRUE(PaintedPixels(image).empty());
}

TEST(LineDraw_Outline, OneByOneIsATwoByTwoSquareAndCornersArePaintedOnce)
{
    CImage32 small(6, 6);
    small.Fill(0);
    EXPECT_TRUE(DrawRectOutline32(small, 2, 3, 1, 1, 0xff00ff00u, 255));
    EXPECT_EQ(PaintedPixels(small), (PixelSet{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));

    // At half opacity a pixel painted twice would come out darker.
    CImage32 image(12, 12);
    image.Fill(0);
    EXPECT_TRUE(DrawRectOutline32(image, 1, 2, 6, 5, 0xffff0000u, 128));
    PixelSet ring;
    for (int x = 1; x <= 6; ++x) {
        ring.insert({x, 2});
        ring.insert({x, 6});
    }
    for (int y = 2; y <= 6; ++y) {
        ring.insert({1, y});
        ring.insert({6, y});
    }
    EXPECT_EQ(PaintedPixels(image), ring);
    CImage32 once(1, 1);
    once.Fill(0);
    once.BlendPixel(0, 0, 0xffff0000u, 128);
    for (const auto& p : ring)
        EXPECT_EQ(image.GetPixel(p.first, p.second), once.GetPixel(0, 0)) << p.first << "," << p.second;
}

}  // namespace line_draw_test
} // namespace vorn
