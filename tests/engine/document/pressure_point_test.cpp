#include "engine/document/pressure_point.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace pressure_point_test {

TEST(PressurePoint_Rotate, QuarterTurnAboutACentreKeepsPressure)
{
    std::vector<TPressurePoint> points{{10.0, 5.0, 0.25}, {5.0, 5.0, 1.0}};
    RotatePointsAbout(points, 5.0, 5.0, M_PI / 2);
    EXPECT_NEAR(points[0].x, 5.0, 1e-12);
    EXPECT_NEAR(points[0].y, 10.0, 1e-12); // y grows downwards: a positive angle turns clockwise on screen
    EXPECT_DOUBLE_EQ(points[0].pressure, 0.25);
    EXPECT_DOUBLE_EQ(points[1].x, 5.0);
    EXPECT_DOUBLE_EQ(points[1].y, 5.0);

    std::vector<TPressurePoint> empty;
    RotatePointsAbout(empty, 1.0, 2.0, 1.0);
    EXPECT_TRUE(empty.empty());
}

}  // namespace pressure_point_test
} // namespace vorn
