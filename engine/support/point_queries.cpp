/*
 * Answers geometric questions about point lists and rotates points in place. The polygon tests
 * classify the sign of a cross product at each vertex or edge and wrap indices modulo the size, so
 * the edge from the last point to the first is included without a closing copy. The nearest-point
 * searches scan the whole list and return a distance along with an index. Lists too short for a
 * question get a fixed answer instead of an out-of-range access.
 */
#include "engine/support/point_queries.h"

#include <cmath>

#include "engine/support/line.h"
#include "engine/support/numeric.h"

namespace vorn {

namespace {

// NaN gives 0, since both comparisons are false.
int Sign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// z of (b - a) x (c - b): the turn at b.
double Cross(const TPointD& a, const TPointD& b, const TPointD& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

double SquaredDistance(const TPointD& p, double x, double y)
{
    const double dx = p.x - x;
    const double dy = p.y - y;
    return dx * dx + dy * dy;
}

} // namespace

// With y downwards a positive angle turns clockwise on screen: a quarter turn moves a point from
// the right of the centre to below it.
void RotatePoints(TPointList& list, double cx, double cy, double angle)
{
    if (list.Empty())
        return;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (TPointD& p : list) {
        const double dx = p.x - cx;
        const double dy = p.y - cy;
        p.x = cx + c * dx - s * dy;
        p.y = cy + s * dx + c * dy;
    }
}

void RotatePoint(TPointD& point, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The old x is kept because the y line still needs it after point.x is overwritten.
    const double x = point.x;
    point.x = c * x - s * point.y;
    point.y = s * x + c * point.y;
}

// The plain mean of the vertices, not weighted by area. A closing copy counts twice: the square
// (0, 0) to (4, 4) gives (2, 2), but (1.6, 1.6) once closed.
bool PolygonCentroid(const TPointList& list, double& outX, double& outY)
{
    outX = 0.0;
    outY = 0.0;
    if (list.Empty())
        return false;
    for (const TPointD& p : list) {
        outX += p.x;
        outY += p.y;
    }
    outX /= static_cast<double>(list.Size());
    outY /= static_cast<double>(list.Size());
    return true;
}

TPointD PointAtClamped(const TPointList& list, int index)
{
    if (list.Empty())
        return TPointD{};
    // Tested before the cast below, which would turn a negative index into a huge one and pick the
    // last point.
    if (index < 0)
        return list.Front();
    if (static_cast<std::size_t>(index) >= list.Size())
        return list.Back();
    return list[static_cast<std::size_t>(index)];
}

// Inside the list this is the point itself. Outside it, one point is extrapolated past the nearer
// end, the same one however far out the index is.
TPointD PointAlongList(const TPointList& list, int index)
{
    const std::size_t n = list.Size();
    const bool beforeStart = index < 0;
    const bool pastEnd = !beforeStart && static_cast<std::size_t>(index) >= n;
    if (n < 3 || (!beforeStart && !pastEnd))
        return PointAtClamped(list, index);
    const TPointD& a = beforeStart ? list[2] : list[n - 3];
    const TPointD& b = beforeStart ? list[1] : list[n - 2];
    const TPointD& c = beforeStart ? list[0] : list[n - 1];
    const double angleAB = Angle(b.y - a.y, b.x - a.x);
    const double angleBC = Angle(c.y - b.y, c.x - b.x);
    const double step = Length(b.x - c.x, b.y - c.y) / 4.0;
    // Repeats the last change of direction: headings of 0 and then 90 degrees continue at 180.
    // Whole turns in either angle do not matter to the sine and cosine.
    const double turned = 2.0 * angleBC - angleAB;
    return TPointD{c.x + step * std::cos(turned), c.y + step * std::sin(turned)};
}

// Counts turns rather than measuring area: 1 when counter-clockwise turns on screen prevail, -1
// when clockwise ones do, 0 when they balance. A clockwise L shape has five turns against one and
// gives -1.
int PolygonTurnSign(const TPointList& list)
{
    const std::size_t n = list.Size();
    if (n < 3)
        return 0;
    int sum = 0;
    for (std::size_t i = 1; i <= n; ++i)
        sum += Sign(Cross(list[i - 1], list[i % n], list[(i + 1) % n]));
    return sum < 0 ? 1 : (sum > 0 ? -1 : 0);
}

// Returns 1 when all turns go one way, -1 when they are mixed, and 0 for fewer than three points
// or no turn at all. Since -1 also tests as true, compare the result with 1.
int IsConvexPolygon(const TPointList& list)
{
    const std::size_t n = list.Size();
    if (n < 3)
        return 0;
    bool negative = false;
    bool positive = false;
    for (std::size_t k = 0; k < n; ++k) {
        const double cross = Cross(list[k], list[(k + 1) % n], list[(k + 2) % n]);
        negative = negative || cross < 0.0;
        positive = positive || cross > 0.0;
        if (negative && positive)
            return -1;
    }
    return (negative || positive) ? 1 : 0;
}

// Requires a convex outline, wound either way. Returns 1 inside or on an edge, -1 outside and 0
// for fewer than three points.
int IsInsideConvexPolygon(const TPointList& list, double x, double y)
{
    const std::size_t n = list.Size();
    if (n < 3)
        return 0;
    // The side of every edge is compared with the last edge that saw the
    // point off its line: comparing only neighbours lets a point on the
    // extension of an edge line hide a change of side and count as inside.
    int lastSide = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPointD& s = list[i];
        const TPointD& e = list[(i + 1) % n];
        const int side = Sign((e.x - s.x) * (y - e.y) - (e.y - s.y) * (x - e.x));
        if (side == 0)
            continue;
        // For the square (0, 0) to (4, 4) and the point (6, 4), the top edge gives 1 and the right
        // edge -1, so the point is outside.
        if (lastSide != 0 && side != lastSide)
            return -1;
        lastSide = side;
    }
    return 1;
}

// Measures the change of heading at p1, not the corner's opening: going straight on gives 0,
// doubling back gives pi.
double AngleAtVertex(const TPointD& p0, const TPointD& p1, const TPointD& p2)
{
    const double a1 = Angle(p0.y - p1.y, p0.x - p1.x);
    const double a2 = Angle(p1.y - p2.y, p1.x - p2.x);
    const double d = std::fabs(a2 - a1);
    // A difference of 340 degrees is the same turn as 20.
    return d >= kPi ? 2.0 * kPi - d : d;
}

// An empty list gives distance 0 and index 0, just like a hit on the first vertex, so check for it
// beforehand.
double NearestVertex(const TPointList& list, double x, double y, int& outIndex)
{
    outIndex = 0;
    if (list.Empty())
        return 0.0;
    double best = SquaredDistance(list[0], x, y);
    for (std::size_t i = 1; i < list.Size(); ++i) {
        const double d = SquaredDistance(list[i], x, y);
        // Ties go to the later vertex, so a closing copy wins over the first point.
        if (d <= best) {
            best = d;
            outIndex = static_cast<int>(i);
        }
    }
    return SafeSqrt(best);
}

// Only segments that the point projects onto compete. When there are none, outIndex is -1, the
// result is 0 and the foot outputs are left unwritten, so test outIndex first.
double NearestPolylineSegment(const TPointList& list, bool closed, double x, double y,
                              int& outIndex, double& outFootX, double& outFootY)
{
    outIndex = -1;
    const std::size_t n = list.Size();
    // The n > 0 test keeps the unsigned n - 1 from wrapping on an empty list.
    const std::size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    const TPointD p{x, y};
    double best = 0.0;
    for (std::size_t i = 0; i < segments; ++i) {
        TLineD line;
        line.SetPoints(list[i], list[(i + 1) % n]);
        if (!line.ProjectsInside(p))
            continue;
        double distance = 0.0, footX = 0.0, footY = 0.0;
        line.PerpendicularFoot(p, distance, footX, footY);
        if (outIndex < 0 || distance < best) {
            best = distance;
            outIndex = static_cast<int>(i);
            outFootX = footX;
            outFootY = footY;
        }
    }
    return best;
}

// The points must differ in y. A vertical line works: its slope is infinite, the quotient becomes
// 0 and x stays p0.x.
void LineXAtY(const TPointD& p0, const TPointD& p1, double y, TPointD& outPoint)
{
    const double slope = (p1.y - p0.y) / (p1.x - p0.x);
    outPoint = TPointD{p0.x + (y - p0.y) / slope, y};
}

// The points must differ in x. The line is not cut off at its ends: (0, 0) and (4, 2) give y 3 at
// x 6.
void LineYAtX(const TPointD& p0, const TPointD& p1, double x, TPointD& outPoint)
{
    outPoint = TPointD{x, p0.y + (p1.y - p0.y) / (p1.x - p0.x) * (x - p0.x)};
}

} // namespace vorn
