#pragma once
// One coordinate of a cubic Bezier segment: four Bernstein control values.
// A segment of the plane is a pair (x segment, y segment).
#include "engine/support/point_list.h"

namespace vorn {

struct TCubicSegment {
    double p0 = 0.0;
    double p1 = 0.0;
    double p2 = 0.0;
    double p3 = 0.0;

    void Set(double a0, double a1, double a2, double a3)
    {
        p0 = a0;
        p1 = a1;
        p2 = a2;
        p3 = a3;
    }
    void Get(double& out0, double& out1, double& out2, double& out3) const
    {
        out0 = p0;
        out1 = p1;
        out2 = p2;
        out3 = p3;
    }
    // Any t: outside 0..1 the polynomial is extrapolated.
    double Evaluate(double t) const
    {
        const double s = 1.0 - t;
        return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
    }
    // Both handles on their end points.
    bool IsStraight() const { return p0 == p1 && p2 == p3; }
    void MinMax(double& outMin, double& outMax) const;
    void Offset(double d)
    {
        p0 += d;
        p1 += d;
        p2 += d;
        p3 += d;
    }
};

// Polyline length of the segment through n + 1 evenly spaced t; 0 for n <= 0.
double SegmentLength(const TCubicSegment& xs, const TCubicSegment& ys, int n);
// The same for an x segment stored directly before its y segment.
double SegmentPairLength(const TCubicSegment* pair, int n);

// The segment p1 -> p2 of a cardinal spline through p0..p3.
void CardinalToBezier(const TPointD& p0, const TPointD& p1, const TPointD& p2,
                      const TPointD& p3, TCubicSegment& outX, TCubicSegment& outY,
                      double tension);

} // namespace vorn
