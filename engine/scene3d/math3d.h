#pragma once
// Double-precision 3-D geometry for the perspective scene. Points are row
// vectors multiplied from the left (p' = p M), so the translation lives in
// the fourth row and the product A * B applies A first. The fourth column is
// never read; every matrix built here keeps 0, 0, 0, 1 in it. Angles are
// radians. Plain values; safe on any thread.
namespace vorn {

struct TVector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    TVector3() = default;
    TVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    void SetXYZ(double x_, double y_, double z_) { Set(x_, y_, z_); }
    void CopyFrom(const TVector3& v) { *this = v; }
    void Assign(const TVector3& v) { *this = v; }

    void Add(const TVector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void Subtract(const TVector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    void Scale(double s)
    {
        x *= s;
        y *= s;
        z *= s;
    }
    void Negate() { Scale(-1.0); }
    double Dot(const TVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // this := u x v.
    void SetCross(const TVector3& u, const TVector3& v);
    // this := (b - a) x (c - b), not normalised.
    void SetNormalOf(const TVector3& a, const TVector3& b, const TVector3& c);
    // this := v - 2 (v . n) n.
    void SetReflection(const TVector3& v, const TVector3& n);
    double Length() const;
    double LengthSquared() const { return Dot(*this); }
    double DistanceTo(const TVector3& p) const;
    // Scales to length len; a zero vector stays as it is.
    void Normalize(double len);
    // this := this * R of the matching SetRotation, without translation.
    void RotateX(double a);
    void RotateY(double a);
    void RotateZ(double a);
};

struct TMatrix4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void SetIdentity();
    void CopyFrom(const TMatrix4& other) { *this = other; }
    void SetTranslation(double x, double y, double z);
    void SetTranslation(const TVector3& v) { SetTranslation(v.x, v.y, v.z); }
    void SetTranslationPart(double x, double y, double z);
    void SetScale(double x, double y, double z);
    void SetRotationX(double a);
    void SetRotationY(double a);
    void SetRotationZ(double a);
    // About the axis (x, y, z) as given, not normalised. Its sense is the
    // opposite of SetRotationZ for the axis (0, 0, 1).
    void SetRotationAxis(double x, double y, double z, double a);
    // this := a * b; this may be a or b.
    void SetProduct(const TMatrix4& a, const TMatrix4& b);
    void TransformPoint(const TVector3& p, TVector3& out) const;
    void TransformVector(const TVector3& v, TVector3& out) const;
    // Turns about x (a), then y (b), then about the object's own turned z
    // axis (c), then moves to pos.
    void SetObjectTransform(const TVector3& pos, double a, double b, double c);
    // The same after a scale; the z axis of the third turn ignores the scale.
    void SetObjectTransformScaled(const TVector3& pos, double a, double b, double c, double sx, double sy,
                                  double sz);
    // Identity with m11 = 0: drops every point onto y = 0.
    void SetFlattenY();
    void SetMirrorY();
    // Each column of the upper 3 x 3 block divided by its squared length; a
    // zero column stays.
    void InvertScaledAxes();
};

struct TTriangle3 {
    TVector3 a;
    TVector3 b;
    TVector3 c;

    void Set(const TVector3& a_, const TVector3& b_, const TVector3& c_)
    {
        a = a_;
        b = b_;
        c = c_;
    }
    // The hit of the ray with the triangle's plane in front of origin.
    bool IntersectRay(TVector3& out, const TVector3& origin, const TVector3& dir) const;
};

// The ray origin + t dir against the plane through triangle.a with normal n;
// true with out written only for t > 0.
bool RayPlaneHit(TVector3& out, const TTriangle3& triangle, const TVector3& n, const TVector3& origin,
                 const TVector3& dir);
// x a + y b = c for 2-vectors by Cramer's rule; 0, 0 when a and b are
// parallel.
void Solve2x2(double& x, double& y, const double a[2], const double b[2], const double c[2]);
inline double ZeroDouble()
{
    return 0.0;
}

} // namespace vorn
