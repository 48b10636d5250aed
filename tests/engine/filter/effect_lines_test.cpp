// Effect lines: preview and final drawings of one seed agree, line counts and
// shapes follow the layout, the mask sets the area, every target kind is
// drawn, thin lines share their steps between two pixels.
#include "engine/filter/effect_lines.h"
#include "platform/random15.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace effect_lines_test {

using test::Pixels;

// Ink runs met walking once around a circle.
int RunsOnCircle(const TiledImage8& image, double cx, double cy, double r)
{
    int runs = 0;
    bool previous = false;
    bool first = false;
    // At radius 450 the circle is about 2827 pixels long, so 20000 steps take some seven samples a
    // pixel and no wedge is stepped over.
    const int steps = 20000;
    for (int k = 0; k <= steps; ++k) {
        const double a = 6.283185307179586 * k / steps;
        // Half strength decides ink, so a faint antialiased edge does not join two neighbouring
        // runs.
        const bool ink = image.GetPixel(static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy + r * std::sin(a))) >= 128;
        if (k == 0)
            first = ink;
        else if (ink && !previous)
            ++runs;
        previous = ink;
    }
    if (first && previous)
        --runs;
    return runs + (first && runs == 0 ? 1 : 0);
}

TEST(EffectLines, PreviewAndFinalOfOneSeedLayOutTheSameLines)
{
    const TRect clip(300, 250, 200, 150);
    const int margin = 25;  // beyond every line's half-width
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const auto draw = [&](TiledImage8& target, const TRect& c) {
            // Draw8 takes the area by reference and may rewrite it, so both drawings start from a
            // fresh one.
            TRect area(0, 0, 500, 400);
            // Reseeding before each drawing gives both the same random sequence. The preview must
            // still use up the numbers of lines it leaves out, or later lines would move.
            EngineRandom().Seed(4242);
            if (kind == 0) {
                CConcentrationLines lines;
                lines.clip = c;
                lines.widthJitter = 0.3;
                lines.Draw8(&target, area, 1.0, 230, 190, 255);
            } else if (kind == 1) {
                CUrchinLines lines;
                lines.clip = c;
                lines.offsetJitter = 0.2;
                lines.Draw8(&target, area, 1.0, 250, 200, 255);
            } else {
                CSpeedLines lines;
                lines.clip = c;
                lines.angle = 0.4;
                lines.length = 0.9;
                lines.Draw8(&target, area, 1.0, 255);
            }
        };
        TiledImage8 final;
        ASSERT_TRUE(final.Resize(500, 400));
        // An empty clip means no clipping: this is the full drawing.
        draw(final, TRect());
        TiledImage8 preview;
        ASSERT_TRUE(preview.Resize(500, 400));
        draw(preview, clip);
        int inked = 0;
        for (int y = clip.y + margin; y < clip.y + clip.height - margin; ++y)
            for (int x = clip.x + margin; x < clip.x + clip.width - margin; ++x) {
                ASSERT_EQ(preview.GetPixel(x, y), final.GetPixel(x, y)) << x << "," << y;
                inked += final.GetPixel(x, y) != 0;
            }
        EXPECT_GT(inked, 100);
        // The clip left some lines out of the preview.
        EXPECT_NE(Pixels(preview), Pixels(final));
    }
}

TEST(EffectLines, ConcentrationCountAndWedges)
{
    TiledImage8 image;
    ASSERT_TRUE(image.Resize(1000, 1000));
    CConcentrationLines lines;
    lines.lengthJitter = 0.0;
    lines.spacingJitter = 0.0;
    TRect area(0, 0, 1000, 1000);
    EngineRandom().Seed(1);
    lines.Draw8(&image, area, 1.0, 500, 500, 255);
    // trunc(2 pi x 707.1 / 10 x 0.5) = 222 wedges, tips at half the radius.
    EXPECT_NEAR(RunsOnCircle(image, 500, 500, 450), 222, 1);
    // The tips stand at 707.1 / 2 = 353.6 from the centre, so a circle of 300 passes inside them
    // and one of 450 crosses the wedges.
    EXPECT_EQ(RunsOnCircle(image, 500, 500, 300), 0);
    EXPECT_EQ(image.GetPixel(500, 500), 0);

    // Wider than the whole circle at this density: exactly one line.
    TiledImage8 one;
    ASSERT_TRUE(one.Resize(200, 200));
    CConcentrationLines wide;
    // The same count here is 2 pi x 141.4 / 10000 x 0.5 = 0.04, which truncates to 0; one line is
    // drawn all the same.
    wide.width = 10000;
    wide.spacingJitter = 0.0;
    area = TRect(0, 0, 200, 200);
    EngineRandom().Seed(1);
    wide.Draw8(&one, area, 1.0, 100, 100, 255);
    // The one line lies at angle 0, towards the right edge, so the left edge stays blank.
    EXPECT_GT(one.GetPixel(199, 100), 0);
    EXPECT_EQ(one.GetPixel(0, 100), 0);
}

TEST(EffectLines, MaskSetsTheAreaAndEveryTargetIsDrawn)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 300));
    // A lone pixel of strength 7 is enough: the area becomes the box of the mask's non-zero
    // pixels, replacing the rectangle passed in.
    mask.SetPixel(10, 20, 7);
    TiledImage8 grey;
    ASSERT_TRUE(grey.Resize(300, 300));
    TiledImage32 colour;
    ASSERT_TRUE(colour.Resize(300, 300));
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(300, 300));
    CSpeedLines lines;
    lines.mask = &mask;
    lines.width = 3;
    lines.density = 1.0;
    // One call draws into grey and into these extra targets as well, each with its own ink value.
    lines.target32 = &colour;
    lines.value32 = 0xff336699u;
    lines.target1 = &bits;
    lines.value1 = 1;
    TRect area(0, 0, 300, 300);
    EngineRandom().Seed(9);
    lines.Draw8(&grey, area, 1.0, 200);
    EXPECT_EQ(area.x, 10);
    EXPECT_EQ(area.y, 20);
    EXPECT_EQ(area.width, 1);
    EXPECT_EQ(area.height, 1);

    // A larger masked area: all three targets receive ink at the same place.
    mask.FillRect(100, 100, 80, 60, 255);
    area = TRect();
    CConcentrationLines focus;
    focus.mask = &mask;
    focus.target32 = &colour;
    focus.value32 = 0xff336699u;
    focus.target1 = &bits;
    focus.value1 = 1;
    // Without antialiasing ink has its full value, so the exact comparisons below hold; 255 also
    // tells it from the 200 of the speed lines.
    focus.antialias = false;
    EngineRandom().Seed(9);
    focus.Draw8(&grey, area, 1.0, 140, 130, 255);
    // The pixel at (10, 20) is still set, so the mask's box runs from there to (180, 160) and not
    // from the filled rectangle's corner at 100.
    EXPECT_EQ(area.x, 10);
    int both = 0;
    int any = 0;
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 300; x += 2) {
            const bool g = grey.GetPixel(x, y) == 255;
            any += g;
            both += g && colour.GetPixel(x, y) == 0xff336699u && bits.GetPixel(x, y) == 1;
        }
    EXPECT_GT(any, 100);
    EXPECT_EQ(both, any);
}

TEST(EffectLines, SpeedLinesPointForwardAndUrchinsBulgeInTheMiddle)
{
    TiledImage8 speed;
    ASSERT_TRUE(speed.Resize(400, 200));
    CSpeedLines lines;
    lines.length = 1.0;
    lines.lengthJitter = 0.0;
    lines.spacingJitter = 0.0;
    lines.width = 6;
    TRect area(0, 0, 400, 200);
    EngineRandom().Seed(3);
    lines.Draw8(&speed, area, 1.0, 255);
    const auto inkInColumn = [&](int x) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            n += speed.GetPixel(x, y) >= 128;
        return n;
    };
    // Lines run along x and narrow towards their tips on the right, yet still reach column 380.
    EXPECT_GT(inkInColumn(10), 2 * inkInColumn(380));
    EXPECT_GT(inkInColumn(380), 0);

    TiledImage8 urchin;
    ASSERT_TRUE(urchin.Resize(400, 400));
    CUrchinLines flash;
    flash.length = 1.0;
    flash.lengthJitter = 0.0;
    flash.spacingJitter = 0.0;
    flash.width = 4;
    flash.density = 0.3;
    area = TRect(0, 0, 400, 400);
    EngineRandom().Seed(3);
    flash.Draw8(&urchin, area, 1.0, 200, 200, 255);
    const auto inkOnCircle = [&](double r) {
        int n = 0;
        // The same 3600 angles are used at both radii, so the counts compare inked shares of the
        // circle, not pixels.
        for (int k = 0; k < 3600; ++k) {
            const double a = 6.283185307179586 * k / 3600;
            n += urchin.GetPixel(static_cast<int>(200 + r * std::cos(a)), static_cast<int>(200 + r * std::sin(a))) >= 128;
        }
        return n;
    };
    EXPECT_GT(inkOnCircle(100), inkOnCircle(190));
}

TEST(EffectLines, ThinLinesShareEachStepBetweenTwoPixels)
{
    TiledImage8 image;
    ASSERT_TRUE(image.Resize(20, 20));
    // The line climbs half a row per column: at x = 1 it lies at y = 0.5 and splits 255 between
    // rows 0 and 1. The two shares add up to 255, give or take rounding.
    DrawWuLineTiled8(image, 0, 0, 255, 10, 5, 255, 255);
    for (int x = 0; x <= 10; ++x) {
        int sum = 0;
        int touched = 0;
        for (int y = 0; y < 20; ++y) {
            sum += image.GetPixel(x, y);
            touched += image.GetPixel(x, y) != 0;
        }
        EXPECT_NEAR(sum, 255, 2) << x;
        EXPECT_LE(touched, 2);
    }
    EXPECT_EQ(image.GetPixel(11, 5), 0);

    // Lines running far outside the image stay cheap and clipped.
    DrawWuLineTiled8(image, -2000000000, 3, 255, 2000000000, 3, 255, 255);
    // The ends are 4,000,000,000 apart, more than a signed 32-bit integer holds. Column 19 lies
    // past the first line's end, so its ink comes from this call.
    EXPECT_EQ(image.GetPixel(19, 3), 255);
    TiledImage1 bits;
    ASSERT_TRUE(bits.Resize(20, 20));
    DrawThinLineTiled1(bits, 0.4, 0.2, 9.6, 9.4, 1, 255);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bits.GetPixel(i, i), 1) << i;
    // 1e300 fits no integer type, and converting it to one is undefined in C++, so the ends must
    // be cut to the image while still in floating point.
    DrawThinLineTiled1(bits, -1e300, 1, 1e300, 1, 1, 255);
    EXPECT_EQ(bits.GetPixel(15, 1), 1);
}

} // namespace effect_lines_test
} // namespace vorn
