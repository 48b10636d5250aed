/*
 * Generates shape outlines as vertices in perimeter order, so that neighbouring points are the
 * ends of an edge. Round shapes take their point count from RoundOutlineCount. Shapes laid along a
 * line p0 to p1 get their sideways offsets from QuarterTurnNormal and, where needed, intermediate
 * points from Along. Rectangles are built upright, then turned by RotatePoints, which moves the
 * whole list and so relies on the list having been cleared first.
 */
#include "engine/support/point_list.h"

#include <algorithm>
#include <cmath>

#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

namespace vorn {

namespace {

// Points of a round outline: one per 8 pixels of circumference, 32..512.
// Compared as a double first so a huge or NaN radius cannot overflow the int.
int RoundOutlineCount(double radius)
{
    const double n = radius * kTwoPi / 8.0;
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (!(n >= 32.0))
        return 32;
    if (n >= 512.0)
        return 512;
    // A radius of 100 gives 78.5, cut to 78 points.
    return static_cast<int>(n);
}

// s is not limited: 0 gives p0, 1 gives p1, and values outside 0..1 lie beyond them on the same
// line.
TPointD Along(double x0, double y0, double x1, double y1, double s)
{
    return TPointD{x0 + s * (x1 - x0), y0 + s * (y1 - y0)};
}

} // namespace

TPointD QuarterTurnNormal(double dx, double dy)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    // Coincident ends would give 0 / 0; skipping the division yields a zero offset instead of NaN
    // points.
    if (len != 0.0) {
        dx /= len;
        dy /= len;
    }
    return TPointD{-dy, dx};
}

void TPointList::Close()
{
    if (!points_.empty())
        points_.push_back(points_.front());
}

void TPointList::MakeCircle(double cx, double cy, double r)
{
    Clear();
    const int n = RoundOutlineCount(r);
    for (int k = 0; k < n; ++k) {
        // Computed from k each time, so rounding errors do not add up around the circle.
        const double a = kTwoPi * k / n;
        Push(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

void TPointList::MakeEllipse(double cx, double cy, double w, double h, double angle)
{
    Clear();
    const double rx = w / 2.0;
    const double ry = h / 2.0;
    // The longer half-axis sets the count, so the flatter sides are not undersampled.
    const int n = RoundOutlineCount(std::max(rx, ry));
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int k = 0; k < n; ++k) {
        const double t = kTwoPi * k / n;
        const double ex = rx * std::cos(t);
        const double ey = ry * std::sin(t);
        Push(cx + c * ex - s * ey, cy + s * ex + c * ey);
    }
}

void TPointList::MakeStar(double cx, double cy, double r, double ratio, int count)
{
    Clear();
    if (count <= 0)
        return;
    const double step = kTwoPi / count;
    const std::size_t n = 2 * static_cast<std::size_t>(count);
    Reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool inner = (i & 1) != 0;
        // With count 5 the step is 72 degrees: the first tip is at -90, straight up because y runs
        // downwards, the notch after it at -54 and the next tip at -18.
        const double a = static_cast<double>(i / 2) * step + (inner ? step / 2.0 : 0.0) - kHalfPi;
        const double radius = inner ? r * ratio : r;
        Push(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
}

void TPointList::MakeRegularPolygon(double cx, double cy, int count, double r, double angle)
{
    // Too small a count leaves the list as it was, earlier points included.
    if (count < 3)
        return;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < count; ++i) {
        const double a = kTwoPi * i / count - kHalfPi;
        const double vx = r * std::cos(a);
        const double vy = r * std::sin(a);
        Push(cx + c * vx - s * vy, cy + s * vx + c * vy);
    }
}

void TPointList::MakeRect(double cx, double cy, double w, double h, double angle)
{
    Clear();
    const double l = cx - w / 2.0, r = cx + w / 2.0;
    const double t = cy - h / 2.0, b = cy + h / 2.0;
    Push(l, t);
    Push(r, t);
    Push(r, b);
    Push(l, b);
    RotatePoints(*this, cx, cy, angle);
}

void TPointList::MakeRectHandles(double cx, double cy, double w, double h, double angle)
{
    Clear();
    const double l = cx - w / 2.0, r = cx + w / 2.0;
    const double t = cy - h / 2.0, b = cy + h / 2.0;
    // Even indices are corners, odd ones edge midpoints; the handle opposite i is (i + 4) % 8.
    Push(l, t);
    Push(cx, t);
    Push(r, t);
    Push(r, cy);
    Push(r, b);
    Push(cx, b);
    Push(l, b);
    Push(l, cy);
    RotatePoints(*this, cx, cy, angle);
}

void TPointList::MakeWedge(double x0, double y0, double x1, double y1, double w)
{
    Clear();
    const TPointD n = QuarterTurnNormal(x1 - x0, y1 - y0);
    // w is applied to both sides, so the base at p0 is 2 * w wide.
    Push(x0 + w * n.x, y0 + w * n.y);
    Push(x0 - w * n.x, y0 - w * n.y);
    Push(x1, y1);
}

void TPointList::MakeDiamond(double x0, double y0, double x1, double y1, double w, double f)
{
    Clear();
    const TPointD n = QuarterTurnNormal(x1 - x0, y1 - y0);
    // From (0, 0) to (10, 0) with w 2 and f 0.3, the side corners are (3, 2) and (3, -2).
    const TPointD m = Along(x0, y0, x1, y1, f);
    Push(x0, y0);
    Push(m.x + w * n.x, m.y + w * n.y);
    Push(x1, y1);
    Push(m.x - w * n.x, m.y - w * n.y);
}

void TPointList::MakeTaperedBand(double x0, double y0, double w0, double x1, double y1, double w1)
{
    Clear();
    const TPointD n = QuarterTurnNormal(x1 - x0, y1 - y0);
    Push(x0 + w0 * n.x, y0 + w0 * n.y);
    Push(x0 - w0 * n.x, y0 - w0 * n.y);
    // The far end takes its sides in the opposite order to the near end; otherwise the outline
    // would cross itself.
    Push(x1 - w1 * n.x, y1 - w1 * n.y);
    Push(x1 + w1 * n.x, y1 + w1 * n.y);
}

void TPointList::MakeTaperedBand2(double x0, double y0, double w0, double x1, double y1, double w1)
{
    Clear();
    const TPointD n = QuarterTurnNormal(x1 - x0, y1 - y0);
    // The unit direction is the normal turned back a quarter turn.
    const TPointD u{n.y, -n.x};
    // From (0, 0) to (10, 0) with w0 1 and w1 2, the corners are (-1, 1), (-1, -1), (12, -2) and
    // (12, 2).
    Push(x0 + w0 * (n.x - u.x), y0 + w0 * (n.y - u.y));
    Push(x0 - w0 * (n.x + u.x), y0 - w0 * (n.y + u.y));
    Push(x1 + w1 * (u.x - n.x), y1 + w1 * (u.y - n.y));
    Push(x1 + w1 * (u.x + n.x), y1 + w1 * (u.y + n.y));
}

void TPointList::MakeSpindle(double x0, double y0, double x1, double y1, double w, double centre,
                             double length)
{
    Clear();
    double a = centre - length / 2.0;
    double b = centre + length / 2.0;
    // An overhanging stretch slides back without getting shorter: centre 0.1 and length 0.4 give
    // -0.1..0.3, which becomes 0..0.4.
    if (a < 0.0) {
        b -= a;
        a = 0.0;
    }
    if (b > 1.0) {
        a -= b - 1.0;
        b = 1.0;
    }
    const TPointD n = QuarterTurnNormal(x1 - x0, y1 - y0);
    const TPointD pa = Along(x0, y0, x1, y1, a);
    const TPointD pb = Along(x0, y0, x1, y1, b);
    Push(x0, y0);
    Push(pa.x + w * n.x, pa.y + w * n.y);
    Push(pb.x + w * n.x, pb.y + w * n.y);
    Push(x1, y1);
    Push(pb.x - w * n.x, pb.y - w * n.y);
    Push(pa.x - w * n.x, pa.y - w * n.y);
}

} // namespace vorn
