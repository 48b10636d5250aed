#include "engine/support/curve_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vorn {
namespace curve_flatten_test {

struct TPoint2 {
    double x, y;
};

// The cubic evaluated by repeated linear interpolation, independent of the
// polynomial form the path uses.
TPoint2 DeCasteljau(const TPoint2 (&p)[4], double t)
{
    TPoint2 q[4] = {p[0], p[1], p[2], p[3]};
    for (int level = 3; level > 0; --level)
        for (int i = 0; i < level; ++i)
            q[i] = {q[i].x + (q[i + 1].x - q[i].x) * t, q[i].y + (q[i + 1].y - q[i].y) * t};
    return q[0];
}

// Flattened points lie on the exact curve at evenly spaced parameters, the
// first on the start and the last on the end point.
TEST(Curve_Flatten, PointsLieOnTheExactCubicAtEvenParameters)
{
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> coord(0.0, 600.0);
    for (int round = 0; round < 200; ++round) {
        const TPoint2 p[4] = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                              {coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
        CCurvePath path;
        path.MoveTo(p[0].x, p[0].y);
        path.CubicTo(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
        const int segment = path.SegmentCount() - 1;
        const int n = path.SampleCount(segment);
        TPointList list;
        path.FlattenSegment(segment, list);
        // An empty list gets the start point first, then the n samples.
        ASSERT_EQ(static_cast<int>(list.Size()), n + 1) << "round " << round;
        for (int k = 0; k <= n; ++k) {
            const TPoint2 exact = DeCasteljau(p, static_cast<double>(k) / n);
            EXPECT_NEAR(list[k].x, exact.x, 1e-9);
            EXPECT_NEAR(list[k].y, exact.y, 1e-9);
        }
    }
}

}  // namespace curve_flatten_test
} // namespace vorn
