/*
 * Turns an orbiting camera into the eye position, matrices and pixel coordinates used for drawing.
 * The target point, distance, pitch and yaw are the source values, and UpdateEye derives the eye
 * from them. A world point goes through the view matrix into camera space, where ClipToNear trims
 * segments, and then through Project to the screen. Project relies on the diagonal, focal length
 * and roll that SetViewport stored, so SetViewport must run again after the field of view or the
 * roll changes.
 */
#include "engine/scene3d/view3d.h"

#include "engine/scene3d/scene3d.h"
#include "engine/support/numeric.h"

#include <cmath>

namespace vorn {

C3DView::C3DView()
{
    ResetCamera();
}

void C3DView::UpdateEye()
{
    // Pitch is applied before yaw, and GetViewMatrix undoes them in the opposite order. With pitch
    // -30 degrees and distance 600 the eye stands 300 off the target's height and about 520 away
    // horizontally.
    TVector3 dir(0, 0, 1);
    dir.RotateX(rx);
    dir.RotateY(ry);
    eye.Set(ax - distance * dir.x, ay - distance * dir.y, az - distance * dir.z);
}

void C3DView::ResetCamera()
{
    eye = TVector3();
    ax = ay = az = 0.0;
    ry = 0.0;
    rx = -DegToRad(30);
    rz = 0.0;
    angle = 90.0;
    distance = 600.0;
    UpdateEye();
}

void C3DView::SetCamera(const C3DObject& cameraObject)
{
    const T3DCameraRecord& c = cameraObject.camera;
    rx = c.rx;
    ry = c.ry;
    rz = c.rz;
    angle = c.angle;
    ax = c.ax;
    ay = c.ay;
    az = c.az;
    distance = c.distance;
    UpdateEye();
}

void C3DView::CopyCamera(const C3DView& other)
{
    eye = other.eye;
    ry = other.ry;
    rx = other.rx;
    rz = other.rz;
    angle = other.angle;
    ax = other.ax;
    ay = other.ay;
    az = other.az;
    distance = other.distance;
    UpdateEye();
}

void C3DView::CopyFrom(const C3DView& other)
{
    CopyCamera(other);
    culling = other.culling;
    shadowing = other.shadowing;
}

bool C3DView::CameraEquals(const C3DObject& cameraObject) const
{
    // Exact comparison works because SetCamera copies these values unchanged. The eye is left out
    // as it follows from them.
    const T3DCameraRecord& c = cameraObject.camera;
    return distance == c.distance && rx == c.rx && ry == c.ry && rz == c.rz && ax == c.ax && ay == c.ay
        && az == c.az && angle == c.angle;
}

void C3DView::SetViewport(const TRect& rect)
{
    viewport = rect;
    const double w = rect.width / 10.0;
    const double h = rect.height / 10.0;
    // For 640 by 480 this is 800. A 90 degree field of view gives focal length 1; angles outside 0
    // to 180 keep that value.
    diagonal = std::sqrt(w * w + h * h) * 10.0;
    focal = 1.0;
    if (angle > 0.0 && angle < 180.0)
        focal = std::tan(kPi / 2 - DegToRad(angle / 2));
    roll = rz;
}

void C3DView::GetViewMatrix(TMatrix4& out) const
{
    TMatrix4 t;
    t.SetTranslation(-eye.x, -eye.y, -eye.z);
    TMatrix4 yaw;
    yaw.SetRotationY(-ry);
    TMatrix4 pitch;
    pitch.SetRotationX(-rx);
    out.SetProduct(t, yaw);
    out.SetProduct(out, pitch);
}

void C3DView::GetObjectMatrix(const C3DObject& object, TMatrix4& out) const
{
    const double yaw = object.billboard ? ry : object.ry;
    const TVector3 pos(object.px, object.py, object.pz);
    // Only a mesh carries a scale between its loaded vertices and its shown size.
    if (object.type == k3DMesh)
        out.SetObjectTransformScaled(pos, object.rx, yaw, object.rz, object.mesh.sx, object.mesh.sy, object.mesh.sz);
    else
        out.SetObjectTransform(pos, object.rx, yaw, object.rz);
}

void C3DView::Project(const TVector3& p, double& outX, double& outY) const
{
    double x = 0.0;
    double y = 0.0;
    // Depth 0 lands on the viewport's centre instead of dividing by zero. In a 640 by 480 viewport
    // with focal length 1 and no roll, (100, 50, 400) lands at (520, 140).
    if (focal != 0.0 && p.z != 0.0) {
        const double k = focal / p.z;
        x = k * p.x;
        y = k * p.y;
    }
    if (roll != 0.0) {
        const double c = std::cos(roll);
        const double s = std::sin(roll);
        const double nx = x * c - y * s;
        const double ny = x * s + y * c;
        x = nx;
        y = ny;
    }
    outX = viewport.x + viewport.width * 0.5 + x * diagonal;
    outY = viewport.y + viewport.height * 0.5 - y * diagonal;
}

bool C3DView::ClipToNear(TVector3& a, TVector3& b) const
{
    if (a.z < nearZ && b.z < nearZ)
        return false;
    if (a.z >= nearZ && b.z >= nearZ)
        return true;
    TVector3& n = a.z < b.z ? a : b;
    const TVector3& f = a.z < b.z ? b : a;
    // The ends lie on different sides of the plane here, so the divisor is above zero. Depths -2
    // and 6 with the plane at 2 give t = 0.5.
    const double t = (nearZ - n.z) / (f.z - n.z);
    n.x += t * (f.x - n.x);
    n.y += t * (f.y - n.y);
    n.z = nearZ;
    return true;
}

} // namespace vorn
