// Vectors, row-vector matrices and the triangle helpers of the 3D scene.
#include "engine/scene3d/math3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace math3d_test {

constexpr double kPi = 3.14159265358979323846;

// The tolerance of 1e-12 absorbs the rounding of sines, cosines and square roots, and still shows
// a wrong sign or a swapped component.
void ExpectVector(const TVector3& got, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(got.x, x, 1e-12) << what;
    EXPECT_NEAR(got.y, y, 1e-12) << what;
    EXPECT_NEAR(got.z, z, 1e-12) << what;
}

TEST(Math3D_Vector, OperationsFollowTheirFormulas)
{
    TVector3 v(3, 0, 4);
    // The length is 5, so the parts become 3 / 5 and 4 / 5.
    v.Normalize(1.0);
    ExpectVector(v, 0.6, 0, 0.8, "normalised (3, 0, 4)");
    TVector3 zero;
    // A length of 0 must not be divided by, or the components would turn into NaN.
    zero.Normalize(1.0);
    ExpectVector(zero, 0, 0, 0, "a zero vector stays");

    TVector3 n;
    // The edges from the first corner are (1, 0, 0) and (1, 1, 0), and their cross product is (0,
    // 0, 1). Swapping two corners would flip the sign.
    n.SetNormalOf(TVector3(0, 0, 0), TVector3(1, 0, 0), TVector3(1, 1, 0));
    ExpectVector(n, 0, 0, 1, "normal of a counter-clockwise xy triangle");

    TVector3 c;
    c.SetCross(TVector3(1, 2, 3), TVector3(4, 5, 6));
    ExpectVector(c, -3, 6, -3, "cross product");

    TVector3 r;
    // The formula is d - 2 (d . n) n. Here d . n is -1, so 2 n is added to (1, -1, 0).
    r.SetReflection(TVector3(1, -1, 0), TVector3(0, 1, 0));
    ExpectVector(r, 1, 1, 0, "reflection off the ground");

    EXPECT_DOUBLE_EQ(TVector3(1, 2, 2).Length(), 3.0);
    EXPECT_DOUBLE_EQ(TVector3(1, 1, 1).DistanceTo(TVector3(1, 4, 5)), 5.0);
    EXPECT_DOUBLE_EQ(TVector3(1, 2, 3).Dot(TVector3(4, -5, 6)), 12.0);
}

// The sense of every angle in the scene rests on these three.
TEST(Math3D_Rotation, SingleAxisTurnsHaveTheRowVectorSense)
{
    // At this angle the sine and cosine differ and neither is 0, so a swapped pair or a wrong sign
    // cannot go unnoticed.
    const double a = 0.3;
    struct TCase {
        const char* name;
        TVector3 in;
        int axis;
        TVector3 want;
    } cases[] = {
        {"x turns +y toward -z", {0, 1, 0}, 0, {0, std::cos(a), -std::sin(a)}},
        {"y turns +x toward +z", {1, 0, 0}, 1, {std::cos(a), 0, std::sin(a)}},
        {"z turns +x toward +y", {1, 0, 0}, 2, {std::cos(a), std::sin(a), 0}},
    };
    for (const TCase& c : cases) {
        TVector3 v = c.in;
        if (c.axis == 0)
            v.RotateX(a);
        else if (c.axis == 1)
            v.RotateY(a);
        else
            v.RotateZ(a);
        ExpectVector(v, c.want.x, c.want.y, c.want.z, c.name);
    }
    TMatrix4 axis;
    // The expected y is -sin(a), where RotateZ gives +sin(a) for the same input. An angle moved
    // from one to the other has to change sign.
    axis.SetRotationAxis(0, 0, 1, a);
    TVector3 out;
    axis.TransformVector(TVector3(1, 0, 0), out);
    ExpectVector(out, std::cos(a), -std::sin(a), 0, "the axis turn about +z runs the other way");
}

TEST(Math3D_Matrix, ProductAppliesTheLeftMatrixFirst)
{
    TMatrix4 t;
    t.SetTranslation(10, 0, 0);
    TMatrix4 s;
    s.SetScale(2, 2, 2);
    TMatrix4 ts;
    // The point (1, 1, 1) first moves to (11, 1, 1) and then doubles to (22, 2, 2). In the other
    // order it doubles to (2, 2, 2) and then moves to (12, 2, 2).
    ts.SetProduct(t, s);
    TVector3 out;
    ts.TransformPoint(TVector3(1, 1, 1), out);
    ExpectVector(out, 22, 2, 2, "translate, then scale");
    TMatrix4 st;
    st.SetProduct(s, t);
    st.TransformPoint(TVector3(1, 1, 1), out);
    ExpectVector(out, 12, 2, 2, "scale, then translate");
    st.TransformVector(TVector3(1, 1, 1), out);
    ExpectVector(out, 2, 2, 2, "a vector ignores the translation row");

    TMatrix4 flat;
    flat.SetFlattenY();
    flat.TransformPoint(TVector3(3, 7, -2), out);
    ExpectVector(out, 3, 0, -2, "flattened onto the ground");

    TMatrix4 scaled;
    scaled.SetScale(2, 0, 4);
    // Each scale is replaced by its reciprocal, 2 by 0.5 and 4 by 0.25, except that 0 has none and
    // is kept.
    scaled.InvertScaledAxes();
    EXPECT_DOUBLE_EQ(scaled.m[0][0], 0.5);
    EXPECT_DOUBLE_EQ(scaled.m[1][1], 0.0) << "a zero column stays";
    EXPECT_DOUBLE_EQ(scaled.m[2][2], 0.25);
}

TEST(Math3D_Placement, ObjectTransformTurnsThenMoves)
{
    TMatrix4 m;
    TVector3 out;
    m.SetObjectTransform(TVector3(10, 0, 0), 0, 0, 0);
    m.TransformPoint(TVector3(1, 2, 3), out);
    ExpectVector(out, 11, 2, 3, "no turn");
    // The yaw has the sense of RotateY, taking +x to +z, and the position is added afterwards
    // without being turned.
    m.SetObjectTransform(TVector3(10, 0, 0), 0, kPi / 2, 0);
    m.TransformPoint(TVector3(1, 0, 0), out);
    ExpectVector(out, 10, 0, 1, "yaw a quarter");

    // The roll turns about the object's own z axis after pitch and yaw: with
    // a quarter yaw that axis is world x, so the roll leaves x alone.
    m.SetObjectTransform(TVector3(), 0, kPi / 2, 0.7);
    TVector3 axis;
    // A point on the roll axis cannot show the roll, so only the yaw acts and takes +z to -x.
    m.TransformPoint(TVector3(0, 0, 1), axis);
    ExpectVector(axis, -1, 0, 0, "the object's z axis after a quarter yaw, untouched by its roll");

    TMatrix4 scaled;
    scaled.SetObjectTransformScaled(TVector3(1, 2, 3), 0.2, -0.4, 0.9, 2, 3, 4);
    TMatrix4 plain;
    plain.SetObjectTransform(TVector3(1, 2, 3), 0.2, -0.4, 0.9);
    TVector3 a;
    TVector3 b;
    scaled.TransformPoint(TVector3(1, 1, 1), a);
    // Scaling (1, 1, 1) by 2, 3 and 4 by hand gives (2, 3, 4), so the unscaled transform of that
    // point must match. Unequal factors make a scale applied after the turns visible.
    plain.TransformPoint(TVector3(2, 3, 4), b);
    ExpectVector(a, b.x, b.y, b.z, "the scale applies before the turns");
}

TEST(Math3D_Triangle, RayHitsOnlyInFrontOfItsOrigin)
{
    TTriangle3 tri;
    tri.Set(TVector3(0, 0, 5), TVector3(1, 0, 5), TVector3(0, 1, 5));
    // The odd start value shows whether the output was written: a hit must replace it, and a miss
    // must leave it alone.
    TVector3 out(7, 7, 7);
    // The direction has length 3, so the hit lies at parameter 5 / 3. The result must be the point
    // itself, whatever the length of the direction.
    EXPECT_TRUE(tri.IntersectRay(out, TVector3(0.2, 0.2, 0), TVector3(0, 0, 3)));
    ExpectVector(out, 0.2, 0.2, 5, "hit on the plane z = 5");

    struct TCase {
        const char* name;
        TVector3 origin;
        TVector3 dir;
    } misses[] = {
        {"parallel to the plane", {0, 0, 0}, {1, 0, 0}},
        {"plane behind the origin", {0, 0, 9}, {0, 0, 1}},
        {"origin on the plane", {0, 0, 5}, {0, 0, 1}},
    };
    for (const TCase& c : misses) {
        TVector3 untouched(7, 7, 7);
        EXPECT_FALSE(tri.IntersectRay(untouched, c.origin, c.dir)) << c.name;
        ExpectVector(untouched, 7, 7, 7, c.name);
    }
}

TEST(Math3D_Solve, CramerAndTheParallelCase)
{
    double x = 9;
    double y = 9;
    const double a[2] = {1, 2};
    const double b[2] = {3, -1};
    // The right side is built as 2 a + 5 b = (17, -1), so the expected solution is known
    // beforehand. The determinant is 1 * -1 - 2 * 3 = -7.
    const double c[2] = {1 * 2 + 3 * 5, 2 * 2 - 1 * 5};
    Solve2x2(x, y, a, b, c);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 5);
    // This is 2 a, so the determinant is 1 * 4 - 2 * 2 = 0. Both unknowns must then be set to 0
    // and not keep the 2 and 5 of the previous call.
    const double parallel[2] = {2, 4};
    Solve2x2(x, y, a, parallel, c);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

} // namespace math3d_test
} // namespace vorn
