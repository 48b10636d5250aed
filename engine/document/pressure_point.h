#pragma once
// One point of a pressure stroke object of a vector layer.
#include <vector>

namespace vorn {

struct TPressurePoint {
    double x = 0.0;
    double y = 0.0;
    double pressure = 0.0;
};

// Turns every point by `angle` radians about (cx, cy); pressure stays.
void RotatePointsAbout(std::vector<TPressurePoint>& points, double cx, double cy, double angle);

} // namespace vorn
