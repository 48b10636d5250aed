/*
 * Evaluates a cubic through four neighbouring points and builds polylines from it. The two index
 * functions differ only in how they obtain neighbours beyond the list ends. SmoothPointList first
 * measures each segment coarsely, then lets that length decide how many points to emit.
 */
#include "engine/support/catmull_rom.h"

#include <algorithm>

#include "engine/support/numeric.h"
#include "engine/support/point_queries.h"

namespace vorn {

double CatmullRom(double p0, double p1, double p2, double p3, double t)
{
    const double m1 = (p2 - p0) / 2.0;
    const double m2 = (p3 - p1) / 2.0;
    // At t = 1 the tangent terms cancel and the rest adds up to p2, so adjoining segments meet
    // exactly at the list points.
    return p1 + m1 * t + (3.0 * (p2 - p1) - 2.0 * m1 - m2) * t * t
        + (2.0 * (p1 - p2) + m1 + m2) * t * t * t;
}

void CatmullRomPoint(TPointD& outPoint, const TPointD& p0, const TPointD& p1,
                     const TPointD& p2, const TPointD& p3, double t)
{
    outPoint.x = CatmullRom(p0.x, p1.x, p2.x, p3.x, t);
    outPoint.y = CatmullRom(p0.y, p1.y, p2.y, p3.y, t);
}

bool CatmullRomAtIndex(const TPointList& list, int i, double t, double& outX, double& outY)
{
    TPointD p;
    CatmullRomPoint(p, PointAtClamped(list, i - 1), PointAtClamped(list, i),
                    PointAtClamped(list, i + 1), PointAtClamped(list, i + 2), t);
    outX = p.x;
    outY = p.y;
    return true;
}

bool CatmullRomAtIndex2(const TPointList& list, int i, double t, double& outX, double& outY)
{
    TPointD p;
    CatmullRomPoint(p, PointAlongList(list, i - 1), PointAlongList(list, i),
                    PointAlongList(list, i + 1), PointAlongList(list, i + 2), t);
    outX = p.x;
    outY = p.y;
    return true;
}

int SamplesForLength(double length)
{
    // The comparisons are strict: a length of exactly 30 takes the second branch with 30 / 2 = 15,
    // and exactly 15 gives 5.
    if (length > 30.0)
        return BoundedSampleCount(length / 5.0);
    if (length > 15.0)
        return BoundedSampleCount(length / 2.0);
    if (length < 2.0)
        return 1;
    return 5;
}

void SmoothPointList(const TPointList& source, TPointList& outList)
{
    // The output is cleared before the source is read, so the two must be different lists.
    outList.Clear();
    const std::size_t n = source.Size();
    if (n < 2)
        return;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const int i = static_cast<int>(k);
        const TPointD p0 = PointAlongList(source, i - 1);
        const TPointD p1 = PointAlongList(source, i);
        const TPointD p2 = PointAlongList(source, i + 1);
        const TPointD p3 = PointAlongList(source, i + 2);
        double length = 0.0;
        TPointD previous = p1;
        // Five chords approximate the curve's length, which also counts a bend that the straight
        // distance from p1 to p2 would miss.
        for (const double t : {0.2, 0.4, 0.6, 0.8, 1.0}) {
            TPointD p;
            CatmullRomPoint(p, p0, p1, p2, p3, t);
            length += Length(p.x - previous.x, p.y - previous.y);
            previous = p;
        }
        if (length == 0.0)
            continue;
        const int m = SamplesForLength(length);
        outList.Reserve(outList.Size() + static_cast<std::size_t>(m) + 1);
        for (int j = 0; j < m; ++j) {
            TPointD p;
            // j / m stays below 1, so a segment's end comes from the next segment's first sample,
            // or from the final push for the last one.
            CatmullRomPoint(p, p0, p1, p2, p3, static_cast<double>(j) / m);
            outList.Push(p);
        }
    }
    outList.Push(source.Back());
}

} // namespace vorn
