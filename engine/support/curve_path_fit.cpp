// Smooth curves laid through points: closed ones for the rounded polygons of
// the shape tools, open ones for the tone curve, and open ones with corner
// detection for fitted strokes. Each segment's handles follow the chord of
// its neighbours (Catmull-Rom tangents) scaled to half the segment's length.
#include <cmath>

#include "engine/support/curve_path.h"
#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

namespace vorn {

namespace {

constexpr double kHandleDropTurn = 0.7853981633974483;   // 45 degrees
constexpr double kCornerTurn = 1.9198621771937625;       // 110 degrees

TPointD ScaledTo(double dx, double dy, double length)
{
    const double current = Length(dx, dy);
    if (current == 0.0)
        return TPointD{};
    return TPointD{dx * length / current, dy * length / current};
}

bool SamePoint(const TPointD& a, const TPointD& b)
{
    return a.x == b.x && a.y == b.y;
}

// The segment a -> b with tangents pa -> b at a and a -> pb at b, each of
// length |b - a| / 2, scaled by startScale and endScale.
void SmoothSegment(const TPointD& pa, const TPointD& a, const TPointD& b, const TPointD& pb,
                   double startScale, double endScale, TCubicSegment& outX, TCubicSegment& outY)
{
    const double half = Length(b.x - a.x, b.y - a.y) / 2.0;
    TPointD start;
    TPointD end;
    if (half != 0.0) {
        start = ScaledTo(b.x - pa.x, b.y - pa.y, half);
        end = ScaledTo(pb.x - a.x, pb.y - a.y, half);
    }
    outX.Set(a.x, a.x + startScale * start.x, b.x - endScale * end.x, b.x);
    outY.Set(a.y, a.y + startScale * start.y, b.y - endScale * end.y, b.y);
}

// The turn at `at` coming from `from` and going on to `to`. A neighbour that
// coincides with the vertex (the only neighbour of a two-point curve's end,
// or a repeated point) gives no direction and so no turn; measured anyway it
// would read as a half turn for leftward chords and as none for rightward.
double TurnAt(const TPointD& from, const TPointD& at, const TPointD& to)
{
    if (SamePoint(from, at) || SamePoint(at, to))
        return 0.0;
    return AngleAtVertex(to, at, from);
}

} // namespace

void CCurvePath::SetSmoothThrough(const TPointList& points, double tension)
{
    const std::size_t n = points.Size();
    if (n < 3)
        return;
    ReserveSegments(static_cast<int>(n));
    const double s = 0.7 * tension;
    for (std::size_t k = 0; k < n; ++k) {
        TCubicSegment x;
        TCubicSegment y;
        SmoothSegment(points[(k + n - 1) % n], points[k], points[(k + 1) % n],
                      points[(k + 2) % n], s, s, x, y);
        SetSegment(static_cast<int>(k), x, y);
    }
}

void CCurvePath::SetSmoothOpen(const TPointList& points, double tension)
{
    SmoothOpen(points, tension, nullptr);
}

void CCurvePath::FitPoints(const TPointList& points, double tension, std::vector<bool>& outFlags)
{
    outFlags.assign(points.Size(), false);
    SmoothOpen(points, tension, &outFlags);
}

void CCurvePath::SmoothOpen(const TPointList& points, double tension, std::vector<bool>* outFlags)
{
    const std::size_t n = points.Size();
    if (n < 2)
        return;
    const double s = n == 2 ? 0.0 : 0.6 * tension;
    ReserveSegments(static_cast<int>(n - 1));
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const int i = static_cast<int>(k);
        const TPointD pa = PointAlongList(points, i - 1);
        const TPointD& a = points[k];
        const TPointD& b = points[k + 1];
        const TPointD pb = PointAlongList(points, i + 2);
        double startScale = s;
        double endScale = s;
        if (outFlags) {
            const double turnA = TurnAt(pa, a, b);
            const double turnB = TurnAt(a, b, pb);
            if (turnA > kHandleDropTurn)
                startScale = 0.0;
            if (turnB > kHandleDropTurn)
                endScale = 0.0;
            if (turnA > kCornerTurn)
                (*outFlags)[k] = true;
            if (turnB > kCornerTurn)
                (*outFlags)[k + 1] = true;
        }
        TCubicSegment x;
        TCubicSegment y;
        SmoothSegment(pa, a, b, pb, startScale, endScale, x, y);
        SetSegment(i, x, y);
    }
}

} // namespace vorn
