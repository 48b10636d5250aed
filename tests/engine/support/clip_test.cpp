/*
 * Checks the clipping of plain copies, rectangles, scaled copies and lines, mostly through tables
 * of input and expected output. The clipping functions change their arguments in place and return
 * whether anything is left, so each loop works on a copy of its row and checks the result together
 * with the changed values. Several tables also fix what the arguments hold after a refusal, which
 * differs between the functions.
 */
#include "engine/support/clip.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace vorn {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// TBlitRect and not in clip_test.
void PrintTo(const TBlitRect& r, std::ostream* os)
{
    *os << "{src " << r.srcX << "," << r.srcY << " size " << r.width << "x" << r.height << " dst " << r.dstX << ","
        << r.dstY << "}";
}

// Compares all six fields, so a clip that moves one side of the copy without the other is noticed.
bool operator==(const TBlitRect& a, const TBlitRect& b)
{
    return a.srcX == b.srcX && a.srcY == b.srcY && a.width == b.width && a.height == b.height && a.dstX == b.dstX
        && a.dstY == b.dstY;
}

namespace clip_test {

TEST(Clip_Blit, TableOfCases)
{
    struct Case {
        TSize src, dst;
        TBlitRect in;
        bool result;
        TBlitRect expected; // the input itself when the first test refuses
    };
    const TSize s100{100, 100};
    // Source and destination move together, the source side first. In the fifth row the source
    // start -3 becomes 0, the width drops from 10 to 7 and the destination goes from -2 to 1, so
    // nothing is left to cut there. A false result can come with a half-clipped rectangle, as with
    // width -5 below. The first test is not symmetrical: a source ending exactly at 0 gets past
    // it, while a destination ending at 0 is refused with the input unchanged.
    const Case cases[] = {
        {s100, s100, {-3, 0, 10, 10, 0, 0}, true, {0, 0, 7, 10, 3, 0}},
        {s100, {50, 50}, {10, 10, 20, 20, -5, -8}, true, {15, 18, 15, 12, 0, 0}},
        {{30, 30}, s100, {20, 25, 20, 20, 0, 0}, true, {20, 25, 10, 5, 0, 0}},
        {s100, {50, 50}, {0, 0, 20, 20, 40, 45}, true, {0, 0, 10, 5, 40, 45}},
        {s100, s100, {-3, -4, 10, 10, -2, -1}, true, {0, 0, 7, 6, 1, 3}},
        // Clipping on the source side and then on the destination side
        // leaves nothing.
        {s100, s100, {-10, 0, 10, 10, 0, 0}, false, {0, 0, 0, 10, 10, 0}},
        {s100, s100, {90, 0, 20, 10, -15, 0}, false, {105, 0, -5, 10, 0, 0}},
        // Refused at the first test: r stays as it was.
        {s100, s100, {0, 0, 10, 10, 100, 0}, false, {0, 0, 10, 10, 100, 0}},
        {s100, s100, {-20, 0, 10, 10, 0, 0}, false, {-20, 0, 10, 10, 0, 0}},
        {s100, s100, {0, 0, 0, 10, 0, 0}, false, {0, 0, 0, 10, 0, 0}},
        {s100, s100, {100, 0, 10, 10, 0, 0}, false, {100, 0, 10, 10, 0, 0}},
        {s100, s100, {0, 0, 10, 10, -10, 0}, false, {0, 0, 10, 10, -10, 0}},
    };
    for (const Case& c : cases) {
        TBlitRect r = c.in;
        EXPECT_EQ(ClipBlit(c.src, c.dst, r), c.result) << testing::PrintToString(c.in);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c.in);
    }
}

TEST(Clip_Blit, SumsNearIntLimitsDoNotWrap)
{
    const TSize s100{100, 100};
    // The source ends at exactly 0, so nothing is visible, and shifting the destination by INT_MAX
    // from 5 would pass the int range.
    TBlitRect r{-INT_MAX, 0, INT_MAX, 10, 5, 0};
    EXPECT_FALSE(ClipBlit(s100, s100, r));
    TBlitRect big{0, 0, INT_MAX, INT_MAX, INT_MAX - 1, 0};
    EXPECT_FALSE(ClipBlit(s100, s100, big));
    // Cutting 10 off the left moves the destination to 10, and 100 - 10 leaves 90 in each
    // direction.
    TBlitRect huge{-10, -10, INT_MAX, INT_MAX, 0, 0};
    EXPECT_TRUE(ClipBlit(s100, s100, huge));
    EXPECT_EQ(huge, (TBlitRect{0, 0, 90, 90, 10, 10}));
}

TEST(Clip_RectToSize, TableOfCases)
{
    struct Case {
        TRect in;
        bool result;
        TRect expected;
    };
    // Unlike the plain copy above, every refused row here keeps its rectangle as it was. A
    // rectangle that only touches an edge counts as outside: x -5 with width 5 ends at 0 and is
    // refused.
    const Case cases[] = {
        {{-5, -5, 10, 10}, true, {0, 0, 5, 5}},
        {{95, 95, 10, 10}, true, {95, 95, 5, 5}},
        {{-5, 10, 200, 5}, true, {0, 10, 100, 5}},
        {{-10, 0, INT_MAX, 5}, true, {0, 0, 100, 5}},
        {{10, 10, 0, 5}, false, {10, 10, 0, 5}},
        {{100, 10, 5, 5}, false, {100, 10, 5, 5}},
        {{-5, 10, 5, 5}, false, {-5, 10, 5, 5}},
        {{10, -5, 5, 5}, false, {10, -5, 5, 5}},
        {{INT_MIN, 0, INT_MAX, 5}, false, {INT_MIN, 0, INT_MAX, 5}},
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        EXPECT_EQ(ClipRectToSize(TSize{100, 100}, r), c.result) << testing::PrintToString(c.in);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c.in);
    }
}

TEST(Clip_ScaledBlit, TableOfCases)
{
    struct Case {
        TSize src, dst;
        TScaledBlitRect in;
        bool result;
        double sx, sy, sw, sh, dx, dy, dw, dh, stepX, stepY;
    };
    // The step is the number of source pixels per destination pixel, 100 / 50 = 2 in the first
    // row. It converts cuts from one side to the other: 10 destination pixels cut at step 2 move
    // the source by 20, and 10 source pixels cut at step 0.5 move the destination by 20. In the
    // fractional row, source columns 4 to 10 fill 6 / 0.5 = 12 pixels, and the origin goes back by
    // 0.5 * 0.5 to 3.75.
    const Case cases[] = {
        // Plain halving: nothing to clip.
        {{100, 100}, {50, 50}, {0, 0, 100, 100, 0, 0, 50, 50}, true, 0, 0, 100, 100, 0, 0, 50, 50, 2, 2},
        // Destination left of the image: the source start moves in proportion.
        {{100, 100}, {50, 50}, {0, 0, 100, 100, -10, 0, 50, 50}, true, 20, 0, 80, 100, 0, 0, 40, 50, 2, 2},
        // Source left of the image: the destination start moves instead.
        {{100, 100}, {200, 200}, {-10, 0, 50, 50, 0, 0, 100, 100}, true, 0, 0, 50, 50, 20, 0, 80, 100, 0.5, 0.5},
        // Source past the right edge: the destination width shrinks.
        {{100, 100}, {100, 100}, {80, 0, 40, 40, 0, 0, 80, 80}, true, 80, 0, 40, 40, 0, 0, 40, 80, 0.5, 0.5},
        // Fractional destination origin: the source origin moves back.
        {{10, 10}, {100, 100}, {4, 0, 10, 10, 2.5, 0, 20, 20}, true, 3.75, 0, 10, 10, 2.5, 0, 12, 20, 0.5, 0.5},
        // A width cut to a fraction is rounded up.
        {{10, 10}, {100, 100}, {0, 0, 10, 10, 0, 0, 3, 3}, true, 0, 0, 10, 10, 0, 0, 3, 3, 10.0 / 3, 10.0 / 3},
    };
    for (const Case& c : cases) {
        TScaledBlitRect r = c.in;
        ASSERT_EQ(ClipScaledBlit(c.src, c.dst, r), c.result);
        EXPECT_DOUBLE_EQ(r.srcX, c.sx);
        EXPECT_DOUBLE_EQ(r.srcY, c.sy);
        EXPECT_DOUBLE_EQ(r.srcWidth, c.sw);
        EXPECT_DOUBLE_EQ(r.srcHeight, c.sh);
        EXPECT_DOUBLE_EQ(r.dstX, c.dx);
        EXPECT_DOUBLE_EQ(r.dstY, c.dy);
        EXPECT_DOUBLE_EQ(r.dstWidth, c.dw);
        EXPECT_DOUBLE_EQ(r.dstHeight, c.dh);
        // The step comes from the requested sizes, not the clipped ones. With the source past the
        // right edge it stays 40 / 80 = 0.5, although the clipped widths are 40 and 40. The source
        // width can thus exceed what the remaining destination pixels use.
        EXPECT_DOUBLE_EQ(r.stepX, c.stepX);
        EXPECT_DOUBLE_EQ(r.stepY, c.stepY);
    }
}

TEST(Clip_ScaledBlit, NothingLeftIsFalse)
{
    // Zero sizes matter because of the step: no destination width would divide by zero, and an
    // empty source makes the step itself zero. Only the return value is checked here, so the
    // contents after a refusal are left open.
    const TScaledBlitRect refused[] = {
        {0, 0, 10, 10, 0, 0, 0, 10},       // no destination width
        {0, 0, 10, 10, 0, 0, 10, -1},      // negative destination height
        {0, 0, 10, 10, 200, 0, 10, 10},    // right of the destination
        {0, 0, 10, 10, -20, 0, 10, 10},    // left of the destination
        {0, 0, 0, 10, 0, 0, 10, 10},       // empty source
        {-5, 0, 0, 10, 0, 0, 10, 10},      // empty source left of the image (0 pixels per pixel)
    };
    for (const TScaledBlitRect& in : refused) {
        TScaledBlitRect r = in;
        EXPECT_FALSE(ClipScaledBlit(TSize{100, 100}, TSize{100, 100}, r)) << in.srcX << " " << in.dstX;
    }
}

TEST(Clip_Line, TableOfCases)
{
    struct Case {
        double x0, y0, x1, y1;
        TRect r;
        bool result;
        double ex0, ey0, ex1, ey1;
        bool swapped, xMajor;
    };
    const TRect box(10, 10, 100, 50);
    // The box spans x 10 to 110 and y 10 to 60. A line is cut along its longer axis only: the
    // first one enters at x 10 with y 5, still above the box, and leaves at x 110 with y 55. A
    // reversed line gives the same end points in rising order, with swapped set. The refused rows
    // expect xMajor true even for steep lines such as (0, 0) to (5, 100), so there the flag says
    // nothing about direction.
    const Case cases[] = {
        {0, 0, 200, 100, box, true, 10, 5, 110, 55, false, true},
        {200, 100, 0, 0, box, true, 10, 5, 110, 55, true, true},
        {5, 0, 10, 100, {0, 10, 100, 50}, true, 5.5, 10, 8, 60, false, false},
        {10, 100, 5, 0, {0, 10, 100, 50}, true, 5.5, 10, 8, 60, true, false},
        {20, 20, 30, 25, box, true, 20, 20, 30, 25, false, true}, // inside: untouched
        {0, 0, 0, 0, box, false, 0, 0, 0, 0, false, true},        // a point outside
        {0, 0, 5, 100, box, false, 0, 0, 5, 100, false, true},    // wholly left
        {20, 70, 90, 200, box, false, 20, 70, 90, 200, false, true}, // wholly below
    };
    for (const Case& c : cases) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        // Both flags start opposite to what the refused rows expect, so the function has to write
        // them even when it returns false.
        bool swapped = true, xMajor = false;
        ASSERT_EQ(ClipLine(x0, y0, x1, y1, c.r, swapped, xMajor), c.result) << c.x0 << "," << c.y0;
        EXPECT_DOUBLE_EQ(x0, c.ex0);
        EXPECT_DOUBLE_EQ(y0, c.ey0);
        EXPECT_DOUBLE_EQ(x1, c.ex1);
        EXPECT_DOUBLE_EQ(y1, c.ey1);
        EXPECT_EQ(swapped, c.swapped);
        EXPECT_EQ(xMajor, c.xMajor);
    }
}

}  // namespace clip_test
} // namespace vorn
