#include <algorithm>
#include <cmath>

#include "engine/support/line.h"
#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"
#include "engine/support/polygon.h"

namespace vorn {

namespace {

// Corner points of a rounded rectangle: a quarter circumference over 8, 16..256.
int CornerCount(double radius)
{
    const double n = radius * kHalfPi / 8.0;
    if (!(n >= 16.0))
        return 16;
    if (n >= 256.0)
        return 256;
    return static_cast<int>(n);
}

TPointD Moved(const TPointD& p, const TPointD& normal, double d)
{
    return TPointD{p.x + d * normal.x, p.y + d * normal.y};
}

// Edges whose unit directions cross by less than this are joined as if
// parallel. Their mitre point is numerically meaningless: moving both
// edges rounds their slopes apart by a few ulps, and the "crossing" of two
// nearly identical lines then lands anywhere along them.
constexpr double kParallelCross = 1e-9;

bool NearlyParallel(const TPointD& a, const TPointD& b, const TPointD& c)
{
    const double ax = b.x - a.x, ay = b.y - a.y;
    const double bx = c.x - b.x, by = c.y - b.y;
    const double la = std::sqrt(ax * ax + ay * ay);
    const double lb = std::sqrt(bx * bx + by * by);
    if (la == 0.0 || lb == 0.0)
        return false;
    return std::fabs((ax * by - ay * bx) / (la * lb)) < kParallelCross;
}

// The mitre point at `cur` of the edges prev -> cur and cur -> next, each
// moved by d along its own normal (sign turns the normals); cur moved along
// the first edge's normal when the moved edges do not cross.
TPointD MitrePoint(const TPointD& prev, const TPointD& cur, const TPointD& next, double d,
                   double sign)
{
    TPointD na = QuarterTurnNormal(cur.x - prev.x, cur.y - prev.y);
    TPointD nb = QuarterTurnNormal(next.x - cur.x, next.y - cur.y);
    na = TPointD{sign * na.x, sign * na.y};
    nb = TPointD{sign * nb.x, sign * nb.y};
    if (!NearlyParallel(prev, cur, next)) {
        TLineD a;
        TLineD b;
        a.SetPoints(Moved(prev, na, d), Moved(cur, na, d));
        b.SetPoints(Moved(cur, nb, d), Moved(next, nb, d));
        TPointD crossing;
        if (a.Intersect(b, crossing))
            return crossing;
    }
    return Moved(cur, na, d);
}

} // namespace

void MakeRoundRectOutline(TPointList& list, double cx, double cy, double w, double h,
                          double ratio)
{
    list.Clear();
    const double r = std::min(w / 2.0, h / 2.0) * ratio;
    const int count = CornerCount(r);
    const double left = cx - w / 2.0, right = cx + w / 2.0;
    const double top = cy - h / 2.0, bottom = cy + h / 2.0;
    list.Reserve(4 * static_cast<std::size_t>(count) + 4);

    // Each arc runs from the end of one side to the start of the next; the
    // table gives its centre and the signs of sin and cos for x and y.
    struct Arc {
        double cx, cy, xSin, xCos, ySin, yCos;
    };
    const Arc arcs[4] = {
        {right - r, top + r, 1, 0, 0, -1},
        {right - r, bottom - r, 0, 1, 1, 0},
        {left + r, bottom - r, -1, 0, 0, 1},
        {left + r, top + r, 0, -1, -1, 0},
    };
    const TPointD sides[4][2] = {
        {{left + r, top}, {right - r, top}},
        {{right, top + r}, {right, bottom - r}},
        {{right - r, bottom}, {left + r, bottom}},
        {{left, bottom - r}, {left, top + r}},
    };
    for (int corner = 0; corner < 4; ++corner) {
        list.Push(sides[corner][0]);
        list.Push(sides[corner][1]);
        const Arc& arc = arcs[corner];
        for (int i = 1; i < count; ++i) {
            const double a = static_cast<double>(i) / count * kHalfPi;
            const double s = r * std::sin(a);
            const double c = r * std::cos(a);
            list.Push(arc.cx + arc.xSin * s + arc.xCos * c, arc.cy + arc.ySin * s + arc.yCos * c);
        }
    }
}

void TPolygon::MakeRoundRect(double cx, double cy, double w, double h, double angle, double ratio)
{
    MakeRoundRectOutline(points, cx, cy, w, h, ratio);
    RotatePoints(points, cx, cy, angle);
}

void TPolygon::MakeStrokeOutline(const TPointList& source, double width)
{
    const std::size_t n = source.Size();
    if (n < 4) {
        points.Clear();
        return;
    }
    // Built aside so the source may be this polygon's own points.
    TPointList ring;
    ring.Resize(2 * n);
    for (const double side : {1.0, -1.0}) {
        const double d = side * width / 2.0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t prev = i == 0 ? n - 2 : i - 1;
            const std::size_t next = i == n - 1 ? 1 : i + 1;
            const TPointD p = MitrePoint(source[prev], source[i], source[next], d, 1.0);
            ring[side > 0 ? i : 2 * n - 1 - i] = p;
        }
    }
    points = ring;
}

void TPolygon::MakeStrokeOutline2(const TPointList& source, double width)
{
    const std::size_t n = source.Size();
    if (n < 2)
        return;
    TPointList outline;
    outline.Resize(2 * n);
    for (const double side : {1.0, -1.0}) {
        const double d = side * width / 2.0;
        for (std::size_t i = 0; i < n; ++i) {
            TPointD p;
            if (i == 0) {
                p = Moved(source[0], QuarterTurnNormal(source[1].x - source[0].x,
                                                       source[1].y - source[0].y), d);
            } else if (i == n - 1) {
                p = Moved(source[i], QuarterTurnNormal(source[i].x - source[i - 1].x,
                                                       source[i].y - source[i - 1].y), d);
            } else {
                p = MitrePoint(source[i - 1], source[i], source[i + 1], d, 1.0);
            }
            outline[side > 0 ? i : 2 * n - 1 - i] = p;
        }
    }
    points = outline;
}

void MakeOffsetOutlines(std::vector<TPointList>& outLists, const TPointList& source,
                        double width, int mode)
{
    outLists.clear();
    outLists.resize(2);
    const int turn = PolygonTurnSign(source);
    const std::size_t n = source.Size();
    if (n == 0)
        return;
    double offsets[2] = {width / 2.0, -width / 2.0};
    double sign = 1.0;
    if (mode != 0) {
        offsets[0] = width;
        offsets[1] = 0.0;
        sign = turn == 1 ? -1.0 : 1.0;
    }
    for (int contour = 0; contour < 2; ++contour) {
        TPointList& out = outLists[static_cast<std::size_t>(contour)];
        out.Reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const TPointD& prev = source[(i + n - 1) % n];
            const TPointD& next = source[(i + 1) % n];
            out.Push(MitrePoint(prev, source[i], next, offsets[contour], sign));
        }
    }
}

} // namespace vorn
