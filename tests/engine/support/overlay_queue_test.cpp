/*
 * Adds lines, rectangles, polylines, ellipses and points to the overlay queue and compares the
 * stored shapes, including their order. Except for points, each shape is stored twice, in black
 * and in white, with one copy moved by a pixel. The functions that add shapes append to the one
 * queue that GetOverlayQueue returns, so the fixture empties it before and after each test.
 */
#include "engine/support/overlay_queue.h"

#include "engine/support/point_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vorn {

// Comparing whole shape lists with EXPECT_EQ needs this operator; std::vector finds it through the
// namespace of the shape type, so it stays outside the nested test namespace.
bool operator==(const TOverlayShape& a, const TOverlayShape& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.colour == b.colour;
}

void PrintTo(const TOverlayShape& s, std::ostream* os)
{
    *os << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ") #" << std::hex << s.colour;
}

namespace overlay_queue_test {

constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;

using TShapes = std::vector<TOverlayShape>;

class OverlayQueue : public ::testing::Test {
protected:
    void SetUp() override { GetOverlayQueue().Clear(); }
    void TearDown() override { GetOverlayQueue().Clear(); }
    const TOverlayQueue& Q() const { return GetOverlayQueue(); }
};

TEST_F(OverlayQueue, LinesGetALightTwinBelowWhenFlatElseToTheRight)
{
    struct Case {
        int x0, y0, x1, y1;
        TOverlayShape white;
    };
    // A line wider than it is high gets its white twin one pixel down, any other line one pixel to
    // the right. The shift stops at INT_MAX: in the last case x0 stays there and x1 moves up to
    // it.
    const Case cases[] = {
        {0, 0, 10, 2, {0, 1, 10, 3, kWhite}},
        {0, 0, 2, 10, {1, 0, 3, 10, kWhite}},
        {0, 0, 5, 5, {1, 0, 6, 5, kWhite}},     // 45 degrees: right
        {10, 3, -10, 0, {10, 4, -10, 1, kWhite}}, // direction does not matter
        {INT_MAX, 0, INT_MAX - 1, 9, {INT_MAX, 0, INT_MAX, 9, kWhite}},
    };
    for (const Case& c : cases) {
        GetOverlayQueue().Clear();
        OverlayAddLine(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Q().lines, (TShapes{{c.x0, c.y0, c.x1, c.y1, kBlack}, c.white}));
    }
}

TEST_F(OverlayQueue, RectanglesQueueTheirFourEdgesInOrder)
{
    // The arguments are left, top, width and height, so the far edges lie at 2 + 10 = 12 and 3 +
    // 20 = 23. Top and bottom come before left and right.
    OverlayAddRect(2, 3, 10, 20);
    EXPECT_EQ(Q().lines, (TShapes{{2, 3, 12, 3, kBlack},
                                  {2, 4, 12, 4, kWhite},
                                  {2, 23, 12, 23, kBlack},
                                  {2, 24, 12, 24, kWhite},
                                  {2, 3, 2, 23, kBlack},
                                  {3, 3, 3, 23, kWhite},
                                  {12, 3, 12, 23, kBlack},
                                  {13, 3, 13, 23, kWhite}}));
}

TEST_F(OverlayQueue, PolylinesQueueTheShiftedSegmentsFirst)
{
    TPointList list;
    list.Push(0.7, 0.2);
    // A single point makes no segment, so nothing is queued.
    OverlayAddPolyline(list);
    EXPECT_TRUE(Q().IsEmpty());
    list.Push(10.9, 1.5);
    list.Push(12.0, 30.0);
    OverlayAddPolyline(list);
    // Coordinates lose their fraction: (10.9, 1.5) becomes (10, 1), and (11, 2) in the first pass,
    // which is moved by one in both directions. Each segment then gets its own white twin, below
    // for the flat one and to the right for the steep one.
    EXPECT_EQ(Q().lines, (TShapes{{1, 1, 11, 2, kBlack},
                                  {1, 2, 11, 3, kWhite},
                                  {11, 2, 13, 31, kBlack},
                                  {12, 2, 14, 31, kWhite},
                                  {0, 0, 10, 1, kBlack},
                                  {0, 1, 10, 2, kWhite},
                                  {10, 1, 12, 30, kBlack},
                                  {11, 1, 13, 30, kWhite}}));
    // Points far outside the int range are held to it.
    GetOverlayQueue().Clear();
    TPointList far;
    far.Push(1e300, -1e300);
    far.Push(0.0, 0.0);
    OverlayAddPolyline(far);
    ASSERT_EQ(Q().lines.size(), 4u);
    EXPECT_EQ(Q().lines[2].x0, INT_MAX);
    EXPECT_EQ(Q().lines[2].y0, INT_MIN);
}

TEST_F(OverlayQueue, EllipsesOrderTheirCornersAndSkipEmptyBoxes)
{
    OverlayAddEllipse(10, 10, 10, 20);
    OverlayAddEllipse(10, 10, 20, 10);
    EXPECT_TRUE(Q().IsEmpty());
    // The corners are sorted to (10, 10) and (20, 30). White comes first here, and the black copy
    // is the one moved, right and down.
    OverlayAddEllipse(20, 30, 10, 10);
    EXPECT_EQ(Q().ellipses, (TShapes{{10, 10, 20, 30, kWhite}, {11, 11, 21, 31, kBlack}}));
}

TEST_F(OverlayQueue, PointsKeepTheirValueAndClearEmptiesEverything)
{
    OverlayAddPoint(4, 5, 0x123456);
    OverlayAddLine(0, 0, 1, 1);
    // ASSERT, because reading points[0] from an empty list would be undefined.
    ASSERT_EQ(Q().points.size(), 1u);
    EXPECT_EQ(Q().points[0].x, 4);
    EXPECT_EQ(Q().points[0].y, 5);
    EXPECT_EQ(Q().points[0].value, 0x123456);
    EXPECT_EQ(&GetOverlayQueue(), &Q());
    GetOverlayQueue().Clear();
    EXPECT_TRUE(Q().IsEmpty());
}

}  // namespace overlay_queue_test
} // namespace vorn
