/*
 * Checks integer pixel rectangles, a floating-point bounding box and the free functions for
 * fitting, rotating and subtracting rectangles. Integer rectangles are half-open: x + width and y
 * + height are the first column and row outside. A null rectangle has all four fields zero, which
 * differs from one that merely has no area. Most tests run a table of inputs through one
 * operation, and a few push edges to the limits of int. Subtraction gets both hand-made cases and
 * an exhaustive pixel check.
 */
#include "engine/support/rect.h"

#include "tests/engine/support/rect_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace vorn {

namespace rect_test {

TEST(Rect_Intersection, TableOfCases)
{
    struct Case {
        TRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},                  // touching on x
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {}},                  // touching on y
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {}},                 // disjoint
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},       // corner overlap
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},       // operands swapped
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},         // b inside a
        {{-5, -5, 10, 10}, {-10, 0, 20, 2}, {-5, 0, 10, 2}},  // negative coordinates
        {{3, 3, 0, 4}, {0, 0, 10, 10}, {}},                   // zero width covers nothing
    };
    for (const Case& c : cases) {
        // The receiver starts with junk values, so a disjoint pair passes only if all four fields
        // are really reset to zero.
        TRect r(7, 7, 7, 7);
        r.SetIntersection(c.a, c.b);
        EXPECT_EQ(r, c.expected) << "a=" << testing::PrintToString(c.a) << " b=" << testing::PrintToString(c.b);
    }
}

TEST(Rect_Intersection, ReceiverMayBeAnOperand)
{
    TRect a(0, 0, 10, 10);
    // The right edge must be computed before x is overwritten: min(0 + 10, 5 + 10) = 10 gives
    // width 5, whereas using the new x of 5 for a would give 10.
    a.SetIntersection(a, TRect(5, 2, 10, 3));
    EXPECT_EQ(a, TRect(5, 2, 5, 3));
}

TEST(Rect_AlignToGrid, TableOfCases)
{
    struct Case {
        TRect in;
        int gx, gy;
        TRect expected;
    };
    // The near edges round down and the far edges round up to the grid. For {130, -5, 10, 10}, x
    // 130..140 becomes 128..256 and y -5..5 becomes -128..128. Rounding down must also hold below
    // zero, where integer division would turn -5 / 128 into 0. A zero width stays zero.
    const Case cases[] = {
        {{130, -5, 10, 10}, 128, 128, {128, -128, 128, 256}},
        {{-1, 0, 1, 1}, 128, 128, {-128, 0, 128, 128}},
        {{}, 128, 128, {}},
        {{0, 0, 0, 5}, 128, 128, {0, 0, 0, 128}},
        {{-5, -8, 1, 1}, 4, 4, {-8, -8, 4, 4}},
        {{0, 0, 128, 128}, 128, 128, {0, 0, 128, 128}},
        {{127, 0, 2, 1}, 128, 64, {0, 0, 256, 64}},
        {{5, 5, 5, 5}, 0, 4, {5, 5, 5, 5}}, // no grid step: unchanged
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        r.AlignToGrid(c.gx, c.gy);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c.in);
    }
    TRect sq(130, -5, 10, 10);
    sq.AlignToGridSquare(128);
    EXPECT_EQ(sq, TRect(128, -128, 128, 256));
}

TEST(Rect_Unite, EmptyIsNeutralAndBoxesGrow)
{
    // Only a null receiver is replaced by the argument. (3, 4, 0, 0) has no area but is not null,
    // so it is taken over, and uniting with a null rectangle then changes nothing.
    TRect r;
    r.Unite(TRect(3, 4, 0, 0));
    EXPECT_EQ(r, TRect(3, 4, 0, 0));
    r.Unite(TRect());
    EXPECT_EQ(r, TRect(3, 4, 0, 0));

    TRect p;
    // A point counts as a whole pixel, so the first one gives a 1 x 1 box. Adding (-2, 5) then
    // spans x -2..1 and y 0..6, hence 3 x 6.
    p.UnitePoint(0, 0);
    EXPECT_EQ(p, TRect(0, 0, 1, 1));
    p.UnitePoint(-2, 5);
    EXPECT_EQ(p, TRect(-2, 0, 3, 6));

    TRect box(10, 10, 5, 5);
    box.Unite(TRect(0, 12, 2, 20));
    EXPECT_EQ(box, TRect(0, 10, 15, 22));
    box.Unite(TRect(1, 11, 1, 1)); // inside: unchanged
    EXPECT_EQ(box, TRect(0, 10, 15, 22));
}

TEST(Rect_ClipToSize, TableOfCases)
{
    struct Case {
        TRect in, expected;
    };
    // Cutting the near side moves the origin to 0 and keeps the far edge: -10 + 50 = 40 and -20 +
    // 50 = 30. At the far side only the size shrinks, 256 - 200 = 56.
    const Case cases[] = {
        {{300, 10, 50, 50}, {300, 10, 0, 50}}, // past the right edge: kept, width 0
        {{-10, -20, 50, 50}, {0, 0, 40, 30}},
        {{200, 250, 100, 100}, {200, 250, 56, 6}},
        {{-100, 0, 50, 10}, {0, 0, 0, 10}}, // wholly left: width 0, never negative
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        r.ClipToSize(256, 256);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c.in);
        EXPECT_FALSE(r.IsNull());
    }
}

TEST(Rect_Queries, ContainsOutsideAndArea)
{
    const TRect r(10, 20, 5, 5);
    struct PointCase {
        int px, py;
        bool inside;
    };
    for (const PointCase& c : {PointCase{10, 20, true}, PointCase{14, 24, true}, PointCase{15, 20, false},
                               PointCase{10, 25, false}, PointCase{9, 22, false}}) {
        EXPECT_EQ(r.Contains(c.px, c.py), c.inside) << c.px << "," << c.py;
    }

    EXPECT_TRUE(r.ContainsRect(r));
    // Sharing the far edges at 15 and 25 still counts as contained; one more column, ending at 16,
    // does not.
    EXPECT_TRUE(r.ContainsRect(TRect(11, 21, 4, 4)));
    EXPECT_FALSE(r.ContainsRect(TRect(11, 21, 5, 4)));
    EXPECT_FALSE(r.ContainsRect(TRect(9, 21, 1, 1)));

    // Outside only when apart on both axes.
    EXPECT_TRUE(r.IsOutside(TRect(0, 0, 5, 5)));
    EXPECT_FALSE(r.IsOutside(TRect(0, 21, 5, 2)));  // apart on x only
    EXPECT_FALSE(r.IsOutside(TRect(11, 0, 2, 5)));  // apart on y only
    EXPECT_TRUE(r.IsOutside(TRect(15, 25, 1, 1)));  // touching the far corner counts as apart
    EXPECT_FALSE(r.IsOutside(TRect(12, 22, 1, 1)));

    EXPECT_TRUE(r.IntersectsArea(11, 21));
    EXPECT_FALSE(r.IntersectsArea(10, 100));
    // The area starts at pixel 0. A right edge of -5 + 5 = 0 leaves no column inside it, while
    // width 6 reaches column 0.
    EXPECT_FALSE(TRect(-5, 0, 5, 5).IntersectsArea(100, 100));
    EXPECT_TRUE(TRect(-5, 0, 6, 5).IntersectsArea(100, 100));

    EXPECT_TRUE(TRect().IsNull());
    EXPECT_FALSE(TRect(0, 0, 0, 1).IsNull());
    EXPECT_TRUE(TRect(0, 0, 64, 32).IsFullArea(64, 32));
    EXPECT_FALSE(TRect(1, 0, 64, 32).IsFullArea(64, 32));
}

TEST(Rect_Resize, InsetInflateAndDivide)
{
    TRect r;
    // The margin comes off both sides, so 20 - 2 * 3 = 14 and 30 - 2 * 3 = 24. Inflate works the
    // same way outwards, and a negative amount shrinks: height 24 - 4 = 20.
    r.SetInset(10, 10, 20, 30, 3);
    EXPECT_EQ(r, TRect(13, 13, 14, 24));
    r.Inflate(3, -2);
    EXPECT_EQ(r, TRect(10, 15, 20, 20));
    TRect empty;
    empty.Inflate(5, 5);
    EXPECT_TRUE(empty.IsNull());

    // All four fields are divided, the size as well as the position: -130 / 128 gives -1, where
    // rounding down would give -2. A zero divisor leaves the rectangle alone.
    TRect d(-130, 255, 129, 7);
    d.Divide(128);
    EXPECT_EQ(d, TRect(-1, 1, 1, 0)); // truncation toward zero
    d.Divide(0);
    EXPECT_EQ(d, TRect(-1, 1, 1, 0));
    // INT_MIN / -1 does not fit in an int, so the result is expected to saturate.
    TRect m(INT_MIN, 0, 1, 1);
    m.Divide(-1);
    EXPECT_EQ(m.x, INT_MAX);
}

TEST(Rect_Limits, EdgesBeyondIntRangeCompareAndSaturate)
{
    // The far edge, INT_MAX + 95, does not fit in an int, so comparing it in int arithmetic would
    // overflow and lose the pixel.
    const TRect far(INT_MAX - 5, INT_MAX - 5, 100, 100);
    EXPECT_TRUE(far.Contains(INT_MAX - 1, INT_MAX - 1));
    EXPECT_FALSE(TRect(INT_MIN, 0, 10, 1).IntersectsArea(100, 100));

    // The union is 4294967295 wide; x is kept exact and the width stops at INT_MAX.
    TRect u(INT_MIN, 0, 10, 10);
    u.Unite(TRect(INT_MAX - 10, 0, 10, 10));
    EXPECT_EQ(u.x, INT_MIN);
    EXPECT_EQ(u.width, INT_MAX);

    TRect c(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.ClipToSize(100, 100);
    EXPECT_EQ(c, TRect(0, 0, 0, 0));

    TRect i(INT_MAX - 1, 0, INT_MAX, 5);
    i.SetIntersection(i, TRect(0, 0, INT_MAX, 5));
    EXPECT_EQ(i, TRect(INT_MAX - 1, 0, 1, 5));
}

TEST(RectD_AddPoint, GrowsFromEmpty)
{
    TRectD r;
    EXPECT_TRUE(r.IsEmpty());
    r.AddPoint(2.5, 3.0);
    // One point gives a box of zero size that is no longer empty, so emptiness cannot be read from
    // the width. Unlike UnitePoint, a point here adds no pixel of its own.
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_DOUBLE_EQ(r.width, 0.0);
    r.AddPoint(-1.0, 10.0);
    r.AddPoint(4.0, 5.0);
    EXPECT_DOUBLE_EQ(r.x, -1.0);
    EXPECT_DOUBLE_EQ(r.y, 3.0);
    EXPECT_DOUBLE_EQ(r.width, 5.0);
    EXPECT_DOUBLE_EQ(r.height, 7.0);
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
}

TEST(Rect_FitAspect, TableOfCases)
{
    struct Case {
        int boxW, boxH, w, h;
        TRect expected;
    };
    // The result takes the aspect w : h and touches the tighter side of the box. A 100 x 50 box is
    // wider than a square, so height rules and gives 50 x 50; for 2 : 1 in 100 x 100 width rules
    // and the height is 100 / 2 = 50.
    const Case cases[] = {
        {100, 50, 40, 40, {0, 0, 50, 50}},
        {100, 50, 40, 0, {0, 0, 50, 50}}, // zero height: aspect 1
        {100, 100, 200, 100, {0, 0, 100, 50}},
        {36, 36, 1, 2, {0, 0, 18, 36}},
        {100, 0, 10, 10, {0, 0, 100, 100}}, // zero box height: box aspect 1
    };
    for (const Case& c : cases) {
        TRect out;
        FitAspect(c.boxW, c.boxH, c.w, c.h, out);
        EXPECT_EQ(out, c.expected) << c.boxW << "x" << c.boxH << " " << c.w << ":" << c.h;
    }
    TRect out;
    FitAspect(0, 100, 0, 1, out); // 0 / 0 must not reach an int conversion
    EXPECT_EQ(out, TRect(0, 0, 0, 0));
}

TEST(Rect_RotatedBounds, QuarterTurnsAndDiagonal)
{
    const double pi = std::acos(-1.0);
    double w = 0, h = 0;
    // Only the size matters, so the offset (50, 60) has no influence. A quarter turn swaps 40 x 10
    // into 10 x 40, within a tolerance because pi / 2 is not exact in floating point.
    RotatedBounds(TRect(50, 60, 40, 10), 0.0, w, h);
    EXPECT_NEAR(w, 40.0, 1e-9);
    EXPECT_NEAR(h, 10.0, 1e-9);
    RotatedBounds(TRect(0, 0, 40, 10), pi / 2, w, h);
    EXPECT_NEAR(w, 10.0, 1e-9);
    EXPECT_NEAR(h, 40.0, 1e-9);
    RotatedBounds(TRect(0, 0, 10, 10), pi / 4, w, h);
    EXPECT_NEAR(w, 10.0 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(h, 10.0 * std::sqrt(2.0), 1e-9);
    RotatedBounds(TRect(0, 0, 0, 0), 1.0, w, h);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
}

TEST(Rect_Subtract, TableOfCases)
{
    struct Case {
        TRect a, b;
        bool result;
        std::vector<TRect> pieces;
    };
    const TRect a(10, 10, 10, 10);
    // The corner notes name the corners of b that fall inside a. For {12, 15, 4, 10} the rows
    // above b form one full-width strip, and columns 10..12 and 16..20 beside it give the other
    // two pieces.
    const Case cases[] = {
        {a, {}, true, {a}},                                                      // b empty
        {a, a, false, {}},                                                       // a minus itself
        {a, {30, 30, 5, 5}, true, {a}},                                          // apart
        {a, {20, 12, 5, 4}, true, {a}},                                          // touches the right edge
        {a, {12, 20, 3, 5}, true, {a}},                                          // touches the bottom edge
        {a, {5, 5, 8, 8}, true, {{10, 13, 10, 7}, {13, 10, 7, 3}}},              // only BR inside
        {a, {15, 5, 10, 8}, true, {{10, 13, 10, 7}, {10, 10, 5, 3}}},            // only BL inside
        {a, {5, 15, 8, 10}, true, {{10, 10, 10, 5}, {13, 15, 7, 5}}},            // only TR inside
        {a, {15, 15, 10, 10}, true, {{10, 10, 10, 5}, {10, 15, 5, 5}}},          // only TL inside
        {a, {12, 15, 4, 10}, true, {{10, 10, 10, 5}, {10, 15, 2, 5}, {16, 15, 4, 5}}},  // TL, TR
        {a, {12, 5, 4, 10}, true, {{10, 15, 10, 5}, {10, 10, 2, 5}, {16, 10, 4, 5}}},   // BL, BR
        {a, {15, 12, 10, 4}, true, {{10, 10, 5, 10}, {15, 10, 5, 2}, {15, 16, 5, 4}}},  // TL, BL
        {a, {5, 12, 10, 4}, true, {{15, 10, 5, 10}, {10, 10, 5, 2}, {10, 16, 5, 4}}},   // TR, BR
        {a, {12, 12, 3, 3}, true, {a}},                                          // a hole: a whole
        {a, {12, 5, 3, 20}, true, {{10, 10, 2, 10}, {15, 10, 5, 10}}},           // vertical band
        {a, {5, 14, 20, 2}, true, {{10, 10, 10, 4}, {10, 16, 10, 4}}},           // horizontal band
        {a, {5, 5, 20, 10}, true, {{10, 15, 10, 5}}},                            // covers the top half
        {a, {5, 5, 20, 20}, false, {}},                                          // covers a
        {a, {10, 10, 10, 15}, false, {}},                                        // covers a, edges shared
    };
    for (const Case& c : cases) {
        // Pieces are appended, so the rectangle already in the list must survive in front of them.
        std::vector<TRect> out{TRect(1, 2, 3, 4)};
        EXPECT_EQ(SubtractRect(c.a, c.b, out), c.result) << testing::PrintToString(c.b);
        std::vector<TRect> expected{TRect(1, 2, 3, 4)};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << testing::PrintToString(c.b);
    }
}

// Every pixel of a that b leaves must be in some piece, no piece may leave a,
// and apart from the hole case no piece may reach into b.
TEST(Rect_Subtract, PiecesCoverExactlyTheDifference)
{
    const TRect a(4, 3, 6, 5);
    int checked = 0;
    // b takes every position and size within 14 x 12, which surrounds a on all sides. That makes
    // 105 * 78 = 8190 rectangles, and the final count guards against the loops silently shrinking.
    for (int bx = 0; bx <= 14; ++bx)
        for (int by = 0; by <= 12; ++by)
            for (int bw = 1; bw <= 14 - bx; ++bw)
                for (int bh = 1; bh <= 12 - by; ++bh) {
                    const TRect b(bx, by, bw, bh);
                    std::vector<TRect> out;
                    const bool result = SubtractRect(a, b, out);
                    // The second corner is one past b's last pixel, so b reaching a's right or
                    // bottom edge is no hole, while b sharing only the top or left edge still
                    // counts as one. For holes the pieces may overlap b, since a is kept whole.
                    const bool hole = a.Contains(bx, by) && a.Contains(bx + bw, by + bh);
                    bool anyLeft = false;
                    for (int y = 0; y <= 14; ++y)
                        for (int x = 0; x <= 16; ++x) {
                            bool inPiece = false;
                            for (const TRect& p : out)
                                inPiece = inPiece || p.Contains(x, y);
                            const bool left = a.Contains(x, y) && !b.Contains(x, y);
                            anyLeft = anyLeft || left;
                            ASSERT_TRUE(!left || inPiece) << "lost pixel " << x << "," << y << " b="
                                                          << testing::PrintToString(b);
                            ASSERT_TRUE(!inPiece || a.Contains(x, y)) << "piece outside a, b="
                                                                      << testing::PrintToString(b);
                            ASSERT_TRUE(hole || !inPiece || left) << "piece inside b, b="
                                                                  << testing::PrintToString(b);
                        }
                    // The return value must say whether any pixel of a is left.
                    ASSERT_EQ(result, anyLeft) << testing::PrintToString(b);
                    ++checked;
                }
    EXPECT_GT(checked, 5000);
}

}  // namespace rect_test
} // namespace vorn
