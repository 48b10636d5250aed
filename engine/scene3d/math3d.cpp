/*
 * Vector and 4 x 4 matrix arithmetic for placing objects and casting rays onto planes. Points are
 * row vectors multiplied from the left, so the translation sits in row 3 and a product applies its
 * left factor first. The matrix setters that begin with SetIdentity overwrite the whole matrix,
 * and object transforms are built by chaining them through SetProduct.
 */
#include "engine/scene3d/math3d.h"

#include <cmath>

namespace vorn {

void TVector3::SetCross(const TVector3& u, const TVector3& v)
{
    // All three components are computed before Set stores them, so u or v may be this vector.
    Set(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

// The length is twice the triangle's area, not 1, and swapping two corners flips the direction:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
void TVector3::SetNormalOf(const TVector3& a, const TVector3& b, const TVector3& c)
{
    const TVector3 e1(b.x - a.x, b.y - a.y, b.z - a.z);
    const TVector3 e2(c.x - b.x, c.y - b.y, c.z - b.z);
    SetCross(e1, e2);
}

void TVector3::SetReflection(const TVector3& v, const TVector3& n)
{
    // n must have length 1. For v = (1,-1,0) and n = (0,1,0), k is -2 and the result is (1,1,0).
    const double k = 2.0 * v.Dot(n);
    Set(v.x - k * n.x, v.y - k * n.y, v.z - k * n.z);
}

double TVector3::Length() const
{
    return std::sqrt(LengthSquared());
}

double TVector3::DistanceTo(const TVector3& p) const
{
    TVector3 d = p;
    d.Subtract(*this);
    return d.Length();
}

void TVector3::Normalize(double len)
{
    const double l = Length();
    // A zero vector has no direction and stays zero.
    if (l != 0.0)
        Scale(len / l);
}

void TVector3::RotateX(double a)
{
    TMatrix4 r;
    r.SetRotationX(a);
    r.TransformVector(TVector3(*this), *this);
}

void TVector3::RotateY(double a)
{
    TMatrix4 r;
    r.SetRotationY(a);
    r.TransformVector(TVector3(*this), *this);
}

void TVector3::RotateZ(double a)
{
    TMatrix4 r;
    r.SetRotationZ(a);
    r.TransformVector(TVector3(*this), *this);
}

void TMatrix4::SetIdentity()
{
    *this = TMatrix4();
}

void TMatrix4::SetTranslation(double x, double y, double z)
{
    SetIdentity();
    SetTranslationPart(x, y, z);
}

void TMatrix4::SetTranslationPart(double x, double y, double z)
{
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

void TMatrix4::SetScale(double x, double y, double z)
{
    SetIdentity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void TMatrix4::SetRotationX(double a)
{
    SetIdentity();
    const double c = std::cos(a);
    const double s = std::sin(a);
    m[1][1] = c;
    m[1][2] = -s;
    m[2][1] = s;
    m[2][2] = c;
}

void TMatrix4::SetRotationY(double a)
{
    SetIdentity();
    const double c = std::cos(a);
    const double s = std::sin(a);
    m[0][0] = c;
    m[0][2] = s;
    m[2][0] = -s;
    m[2][2] = c;
}

void TMatrix4::SetRotationZ(double a)
{
    SetIdentity();
    const double c = std::cos(a);
    const double s = std::sin(a);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

// The axis must have length 1, as it is not normalized here. Axis (1,0,0) gives the same matrix as
// SetRotationX(a), while (0,0,1) gives that of SetRotationZ(-a).
void TMatrix4::SetRotationAxis(double x, double y, double z, double a)
{
    SetIdentity();
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double h = 1.0 - c;
    m[0][0] = c + x * x * h;
    m[0][1] = x * y * h - z * s;
    m[0][2] = x * z * h + y * s;
    m[1][0] = x * y * h + z * s;
    m[1][1] = c + y * y * h;
    m[1][2] = y * z * h - x * s;
    m[2][0] = x * z * h - y * s;
    m[2][1] = y * z * h + x * s;
    m[2][2] = c + z * z * h;
}

void TMatrix4::SetProduct(const TMatrix4& a, const TMatrix4& b)
{
    // Summing into a local lets a or b be this matrix, which SetObjectTransformScaled relies on.
    TMatrix4 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            p.m[r][c] = sum;
        }
    *this = p;
}

void TMatrix4::TransformPoint(const TVector3& p, TVector3& out) const
{
    // The copy lets out be the same vector as p.
    const TVector3 q = p;
    out.x = q.x * m[0][0] + q.y * m[1][0] + q.z * m[2][0] + m[3][0];
    out.y = q.x * m[0][1] + q.y * m[1][1] + q.z * m[2][1] + m[3][1];
    out.z = q.x * m[0][2] + q.y * m[1][2] + q.z * m[2][2] + m[3][2];
}

// Leaves out row 3, so directions turn and scale but do not move.
void TMatrix4::TransformVector(const TVector3& v, TVector3& out) const
{
    const TVector3 q = v;
    out.x = q.x * m[0][0] + q.y * m[1][0] + q.z * m[2][0];
    out.y = q.x * m[0][1] + q.y * m[1][1] + q.z * m[2][1];
    out.z = q.x * m[0][2] + q.y * m[1][2] + q.z * m[2][2];
}

void TMatrix4::SetObjectTransform(const TVector3& pos, double a, double b, double c)
{
    SetObjectTransformScaled(pos, a, b, c, 1.0, 1.0, 1.0);
}

void TMatrix4::SetObjectTransformScaled(const TVector3& pos, double a, double b, double c, double sx, double sy,
                                        double sz)
{
    TMatrix4 rx;
    TMatrix4 ry;
    rx.SetRotationX(a);
    ry.SetRotationY(b);
    TMatrix4 r;
    r.SetProduct(rx, ry);
    TVector3 axis;
    // The axis is where the object's own z axis points after the X and Y turns; r is a pure
    // rotation, so it keeps the unit length SetRotationAxis needs.
    r.TransformVector(TVector3(0, 0, 1), axis);
    TMatrix4 turn;
    turn.SetRotationAxis(axis.x, axis.y, axis.z, c);
    TMatrix4 t;
    t.SetTranslation(pos);
    TMatrix4 s;
    s.SetScale(sx, sy, sz);
    // Scaling comes first so that it acts along the object's own axes, and translation last so
    // that pos is neither turned nor scaled.
    SetProduct(s, r);
    SetProduct(*this, turn);
    SetProduct(*this, t);
}

void TMatrix4::SetFlattenY()
{
    SetIdentity();
    m[1][1] = 0.0;
}

void TMatrix4::SetMirrorY()
{
    SetIdentity();
    m[1][1] = -1.0;
}

// Each column keeps its direction while its length L becomes 1 / L: a scale of 2 becomes 2 / 4 =
// 0.5. If the three columns are perpendicular to each other, the 3 x 3 part becomes its inverse
// transposed. Row 3 is untouched.
void TMatrix4::InvertScaledAxes()
{
    for (int c = 0; c < 3; ++c) {
        const double sq = m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c];
        // A zero column would divide by 0, so it stays zero.
        if (sq == 0.0)
            continue;
        for (int r = 0; r < 3; ++r)
            m[r][c] /= sq;
    }
}

bool RayPlaneHit(TVector3& out, const TTriangle3& triangle, const TVector3& n, const TVector3& origin,
                 const TVector3& dir)
{
    const double den = n.Dot(dir);
    // The ray runs parallel to the plane; out is left as it was.
    if (den == 0.0)
        return false;
    TVector3 rel = origin;
    rel.Subtract(triangle.a);
    // The length of n cancels out. From (0,5,0) along (0,-1,0) to the plane y = 0 with n =
    // (0,1,0), t is -5 / -1 = 5.
    const double t = -n.Dot(rel) / den;
    // Written as a negation so that a NaN is rejected along with hits behind or at the origin.
    if (!(t > 0.0))
        return false;
    out.Set(origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z);
    return true;
}

bool TTriangle3::IntersectRay(TVector3& out, const TVector3& origin, const TVector3& dir) const
{
    TVector3 n;
    n.SetNormalOf(a, b, c);
    // Corners whose cross product is zero leave n zero, so RayPlaneHit finds den 0 and returns
    // false.
    n.Normalize(1.0);
    TVector3 d = dir;
    d.Normalize(1.0);
    return RayPlaneHit(out, *this, n, origin, d);
}

// Solves a * x + b * y = c by Cramer's rule, with a and b as the columns: a = {2,0}, b = {0,4}, c
// = {6,8} gives det 8, x = 3, y = 2. Without a unique solution both results are 0.
void Solve2x2(double& x, double& y, const double a[2], const double b[2], const double c[2])
{
    const double det = a[0] * b[1] - b[0] * a[1];
    if (det == 0.0) {
        x = 0.0;
        y = 0.0;
        return;
    }
    x = (c[0] * b[1] - b[0] * c[1]) / det;
    y = (a[0] * c[1] - c[0] * a[1]) / det;
}

} // namespace vorn
