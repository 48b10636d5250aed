/*
 * Collects overlay marks in one process-wide queue, where they pile up until Clear. Rectangles and
 * polylines are broken into OverlayAddLine calls, and each of those pushes a black line followed
 * by its white neighbour. Sums that shift or extend a coordinate go through Add, so marks at the
 * edge of the int range stick there instead of wrapping.
 */
#include "engine/support/overlay_queue.h"

#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"
#include "engine/support/point_list.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace vorn {
namespace {

// a + b held to the int range.
int Add(int a, long long b)
{
    // The long long operand makes the sum 64-bit, so two int-sized values cannot overflow before
    // the clamp: INT_MAX + 1 stays INT_MAX.
    const long long v = a + b;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

} // namespace

void TOverlayQueue::Clear()
{
    points.clear();
    lines.clear();
    ellipses.clear();
}

TOverlayQueue& GetOverlayQueue()
{
    static TOverlayQueue queue;
    return queue;
}

void OverlayAddPoint(int x, int y, int value)
{
    GetOverlayQueue().points.push_back(TOverlayPoint{x, y, value});
}

void OverlayAddLine(int x0, int y0, int x1, int y1)
{
    std::vector<TOverlayShape>& lines = GetOverlayQueue().lines;
    lines.push_back(TOverlayShape{x0, y0, x1, y1, kOpaqueBlack});
    // 64-bit differences: window coordinates far apart must not wrap.
    const long long dy = std::llabs(static_cast<long long>(y0) - y1);
    const long long dx = std::llabs(static_cast<long long>(x0) - x1);
    // The white copy must move across the line, since a shift along it would mostly cover the
    // black one. From (0, 0) to (10, 3) dx is larger, so white runs from (0, 1) to (10, 4); at
    // exactly 45 degrees it moves right.
    if (dy < dx)
        lines.push_back(TOverlayShape{x0, Add(y0, 1), x1, Add(y1, 1), kOpaqueWhite});
    else
        lines.push_back(TOverlayShape{Add(x0, 1), y0, Add(x1, 1), y1, kOpaqueWhite});
}

void OverlayAddRect(int x, int y, int w, int h)
{
    const int right = Add(x, w);
    const int bottom = Add(y, h);
    // A negative w or h puts right or bottom before x or y, and the four edges still close the
    // box.
    OverlayAddLine(x, y, right, y);
    OverlayAddLine(x, bottom, right, bottom);
    OverlayAddLine(x, y, x, bottom);
    OverlayAddLine(right, y, right, bottom);
}

void OverlayAddPolyline(const TPointList& list)
{
    const std::size_t n = list.Size();
    if (n < 2)
        return;
    // The shifted pass is queued first, so the lines in place come later in the list. Three points
    // make 2 segments, 2 passes and 2 colours, hence 8 lines.
    for (const double shift : {1.0, 0.0})
        for (std::size_t i = 0; i + 1 < n; ++i)
            OverlayAddLine(SaturatingTruncToInt(list[i].x + shift), SaturatingTruncToInt(list[i].y + shift),
                           SaturatingTruncToInt(list[i + 1].x + shift), SaturatingTruncToInt(list[i + 1].y + shift));
}

void OverlayAddEllipse(int x0, int y0, int x1, int y1)
{
    // Corners may come in either order: (5, 5), (2, 1) is queued as (2, 1), (5, 5).
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    if (x0 == x1 || y0 == y1)
        return;
    std::vector<TOverlayShape>& ellipses = GetOverlayQueue().ellipses;
    ellipses.push_back(TOverlayShape{x0, y0, x1, y1, kOpaqueWhite});
    ellipses.push_back(TOverlayShape{Add(x0, 1), Add(y0, 1), Add(x1, 1), Add(y1, 1), kOpaqueBlack});
}

} // namespace vorn
