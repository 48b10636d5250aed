/*
 * Rotates stroke points in place, with the sine and cosine worked out once.
 */
#include "engine/document/pressure_point.h"

#include <cmath>

namespace vorn {

void RotatePointsAbout(std::vector<TPressurePoint>& points, double cx, double cy, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (TPressurePoint& p : points) {
        // Both offsets are taken before p.x is overwritten.
        const double x = p.x - cx;
        const double y = p.y - cy;
        p.x = c * x - s * y + cx;
        p.y = s * x + c * y + cy;
    }
}

} // namespace vorn
