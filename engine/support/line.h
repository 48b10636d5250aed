#pragma once
// A line segment of doubles. Intersect treats both segments as infinite lines
// through their end points; horizontal and vertical are exact comparisons.
#include "engine/support/point_list.h"

namespace vorn {

struct TLineD {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    void Set(double ax0, double ay0, double ax1, double ay1)
    {
        x0 = ax0;
        y0 = ay0;
        x1 = ax1;
        y1 = ay1;
    }
    void SetPoints(const TPointD& p0, const TPointD& p1) { Set(p0.x, p0.y, p1.x, p1.y); }
    // Callers of both names exist; they are one operation.
    void AssignPoints(const TPointD& p0, const TPointD& p1) { SetPoints(p0, p1); }

    bool IsHorizontal() const { return y0 == y1; }
    bool IsVertical() const { return x0 == x1; }

    // The crossing of the two infinite lines; false when they are parallel
    // (equal slopes, both vertical, or both horizontal).
    [[nodiscard]] bool Intersect(const TLineD& other, TPointD& outPoint) const;

    // Distance from p to the infinite line and the foot of the perpendicular.
    // A segment of zero length measures the distance to its point.
    void PerpendicularFoot(const TPointD& p, double& outDistance, double& outFootX,
                           double& outFootY) const;

    // True when p projects perpendicularly onto the segment (ends included).
    bool ProjectsInside(const TPointD& p) const;

    // A rough position of p along the segment: 0 or 1 (the nearer end) when
    // p sees the segment under an acute angle, else |P0 - p|^2 / |P0 - P1|^2.
    double ParameterEstimate(const TPointD& p) const;
};

} // namespace vorn
