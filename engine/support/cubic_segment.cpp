/*
 * Measures cubic segments by sampling them and builds them from spline points.
 */
#include "engine/support/cubic_segment.h"

#include <algorithm>

#include "engine/support/numeric.h"

namespace vorn {

void TCubicSegment::MinMax(double& outMin, double& outMax) const
{
    // Between t = 0 and 1 the curve stays within its control values, so this range encloses it but
    // can be wider: 0, 10, 10, 0 gives 0..10 while the curve peaks at 7.5.
    outMin = std::min(std::min(p0, p1), std::min(p2, p3));
    outMax = std::max(std::max(p0, p1), std::max(p2, p3));
}

double SegmentLength(const TCubicSegment& xs, const TCubicSegment& ys, int n)
{
    if (n <= 0)
        return 0.0;
    const double step = 1.0 / n;
    double total = 0.0;
    double t = 0.0;
    double x = xs.Evaluate(0.0);
    double y = ys.Evaluate(0.0);
    for (int k = 0; k < n; ++k) {
        t += step;
        const double nx = xs.Evaluate(t);
        const double ny = ys.Evaluate(t);
        total += Length(nx - x, ny - y);
        x = nx;
        y = ny;
    }
    return total;
}

double SegmentPairLength(const TCubicSegment* pair, int n)
{
    return SegmentLength(pair[0], pair[1], n);
}

void CardinalToBezier(const TPointD& p0, const TPointD& p1, const TPointD& p2,
                      const TPointD& p3, TCubicSegment& outX, TCubicSegment& outY,
                      double tension)
{
    // Each handle runs parallel to the chord between its point's neighbours, so adjoining segments
    // share a tangent direction. Tension 0 puts the handles on the end points, a straight segment.
    outX.Set(p1.x, p1.x + tension * (p2.x - p0.x), p2.x - tension * (p3.x - p1.x), p2.x);
    outY.Set(p1.y, p1.y + tension * (p2.y - p0.y), p2.y - tension * (p3.y - p1.y), p2.y);
}

} // namespace vorn
