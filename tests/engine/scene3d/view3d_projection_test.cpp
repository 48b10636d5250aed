// The orbit camera, the view matrix, object placement and the projection:
// the worked numbers, near clipping, and random scenes against an
// independent numpy implementation of the same matrices (Debian
// python3-numpy; the cross-check skips with a message without it).
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace view3d_projection_test {

// The camera code is checked against numbers worked out by hand and, for random scenes, against a
// second implementation in Python. A point goes through GetObjectMatrix to the world, through
// GetViewMatrix to camera space and through Project to the screen, where y grows downwards. The
// matrices take row vectors, so the object's matrix stands before the view's. After fields are
// written directly on a view, UpdateEye must run before the eye is used, and SetViewport must
// supply the diagonal and focal length before Project. The random test sends each point's full
// input to the script and compares the results in the same order.
constexpr double kPi = 3.14159265358979323846;

// World point to screen through view and (optionally) an object's placement.
TPointD ScreenOf(C3DView& view, const TVector3& p)
{
    TMatrix4 v;
    // The caller must have set the viewport. Nothing is clipped here, so a point behind the eye
    // gets a screen position as well.
    view.GetViewMatrix(v);
    TVector3 c;
    v.TransformPoint(p, c);
    TPointD s;
    view.Project(c, s.x, s.y);
    return s;
}

TEST(View3D_Camera, DefaultViewWorkedNumbers)
{
    C3DView view;
    // The eye stands 600 back from the origin along a line of sight pitched 30 degrees down: 600 *
    // sin 30 = 300 up and 600 * cos 30 = 519.6 toward -z.
    EXPECT_NEAR(view.eye.x, 0.0, 1e-9);
    EXPECT_NEAR(view.eye.y, 300.0, 1e-9);
    EXPECT_NEAR(view.eye.z, -519.6152422706632, 1e-9);
    view.SetViewport(TRect(0, 0, 640, 480));
    // 640 by 480 has a diagonal of 800, by which Project scales both axes. A focal length of 1
    // belongs to a field of view of 90 degrees, as 1 / tan 45 = 1.
    EXPECT_DOUBLE_EQ(view.diagonal, 800.0);
    EXPECT_NEAR(view.focal, 1.0, 1e-15);

    const TPointD origin = ScreenOf(view, TVector3());
    EXPECT_NEAR(origin.x, 320.0, 1e-9);
    EXPECT_NEAR(origin.y, 240.0, 1e-9);

    // The line of sight maps to +z and world up keeps a positive y.
    TMatrix4 v;
    view.GetViewMatrix(v);
    TVector3 dir;
    // This direction is the eye's offset from the origin, reversed and divided by 600. A vector is
    // turned but not shifted, so the eye's position plays no part.
    v.TransformVector(TVector3(0, -0.5, std::sqrt(3.0) / 2), dir);
    EXPECT_NEAR(dir.x, 0, 1e-12);
    EXPECT_NEAR(dir.y, 0, 1e-12);
    EXPECT_NEAR(dir.z, 1, 1e-12);
    TVector3 up;
    v.TransformVector(TVector3(0, 1, 0), up);
    EXPECT_GT(up.y, 0.0);

    double x = 0;
    double y = 0;
    // 1 / 10 times the focal length 1 times the diagonal 800 is 80 pixels, added to the centre at
    // 320.
    view.Project(TVector3(1, 0, 10), x, y);
    EXPECT_NEAR(x, 400.0, 1e-9);
    EXPECT_NEAR(y, 240.0, 1e-9);
    view.Project(TVector3(0, 0, 0), x, y);
    EXPECT_EQ(x, 320.0) << "a point at z 0 lands on the centre";
    EXPECT_EQ(y, 240.0);

    view.rz = kPi / 2;
    view.SetViewport(TRect(0, 0, 640, 480));
    // Without roll this point lies 80 pixels right of the centre; a quarter turn puts it 80 above,
    // at 240 - 80 = 160.
    view.Project(TVector3(1, 0, 10), x, y);
    EXPECT_NEAR(x, 320.0, 1e-9) << "the roll turns the picture counter-clockwise";
    EXPECT_NEAR(y, 160.0, 1e-9);
}

TEST(View3D_Camera, FocalFollowsTheFieldOfView)
{
    // The focal length is 1 / tan(angle / 2), so 60 degrees gives 1 / tan 30, the square root of
    // 3. Angles of 0 or less and of 180 or more fall back to 1.
    struct TCase {
        double angle;
        double focal;
    } cases[] = {{90, 1.0}, {60, std::sqrt(3.0)}, {0, 1.0}, {180, 1.0}, {200, 1.0}, {-30, 1.0}};
    for (const TCase& c : cases) {
        C3DView view;
        view.angle = c.angle;
        view.SetViewport(TRect(0, 0, 640, 480));
        EXPECT_NEAR(view.focal, c.focal, 1e-12) << "angle " << c.angle;
    }
    C3DView empty;
    empty.SetViewport(TRect(0, 0, 0, 0));
    EXPECT_EQ(empty.diagonal, 0.0);
}

TEST(View3D_Camera, NearClippingMovesTheNearEnd)
{
    C3DView view;
    // The near plane lies at z = 2, and a point on it is kept. In the second case z runs from 6 to
    // -2, so the plane is met at (6 - 2) / (6 + 2) = 0.5 and the far end of the pair moves to the
    // midpoint 2, 2, 2. A segment wholly short of the plane is refused and both ends stay
    // unchanged.
    struct TCase {
        const char* name;
        TVector3 a;
        TVector3 b;
        bool kept;
        TVector3 wantA;
        TVector3 wantB;
    } cases[] = {
        {"first end behind", {0, 0, 1}, {0, 0, 3}, true, {0, 0, 2}, {0, 0, 3}},
        {"second end behind", {4, 0, 6}, {0, 4, -2}, true, {4, 0, 6}, {2, 2, 2}},
        {"both in front of the plane", {0, 0, 1}, {0, 0, 1.5}, false, {0, 0, 1}, {0, 0, 1.5}},
        {"both beyond", {1, 1, 2}, {1, 1, 9}, true, {1, 1, 2}, {1, 1, 9}},
    };
    for (const TCase& c : cases) {
        // ClipToNear moves the ends in place, so it is given copies of the table's points.
        TVector3 a = c.a;
        TVector3 b = c.b;
        EXPECT_EQ(view.ClipToNear(a, b), c.kept) << c.name;
        EXPECT_NEAR(a.x, c.wantA.x, 1e-12) << c.name;
        EXPECT_NEAR(a.y, c.wantA.y, 1e-12) << c.name;
        EXPECT_NEAR(a.z, c.wantA.z, 1e-12) << c.name;
        EXPECT_NEAR(b.x, c.wantB.x, 1e-12) << c.name;
        EXPECT_NEAR(b.y, c.wantB.y, 1e-12) << c.name;
        EXPECT_NEAR(b.z, c.wantB.z, 1e-12) << c.name;
    }
}

TEST(View3D_Camera, CamerasCopyAndCompare)
{
    C3DView view;
    view.ax = 5;
    view.ry = 0.25;
    view.angle = 45;
    // The eye is derived from the target point, the angles and the distance, so it has to be
    // worked out again after those fields are written directly.
    view.UpdateEye();
    C3DObject camera;
    camera.SetCamera(view);
    EXPECT_EQ(camera.type, k3DCamera);
    EXPECT_FALSE(camera.camera.defaultCamera);
    EXPECT_TRUE(view.CameraEquals(camera));
    view.ry -= 0.01;
    EXPECT_FALSE(view.CameraEquals(camera));

    C3DView other;
    // SetCamera must bring the eye up to date itself, since the check below reads it without a
    // call to UpdateEye.
    other.SetCamera(camera);
    EXPECT_TRUE(other.CameraEquals(camera));
    // A yaw of 0.25 turns the line of sight toward -x: the eye sits on +x.
    EXPECT_NEAR(other.eye.x, 5 + 600 * std::cos(kPi / 6) * std::sin(0.25), 1e-9);

    C3DView flags;
    flags.culling = true;
    flags.shadowing = false;
    C3DView target;
    target.CopyFrom(flags);
    EXPECT_TRUE(target.culling);
    EXPECT_FALSE(target.shadowing);

    C3DObject billboard;
    billboard.SetBox(10, 10, 10);
    billboard.billboard = true;
    // This yaw must leave no trace in the matrix; the expected one is built with the view's 1.0
    // instead.
    billboard.ry = -2.0;
    C3DView yawed;
    yawed.ry = 1.0;
    TMatrix4 m;
    yawed.GetObjectMatrix(billboard, m);
    TMatrix4 want;
    want.SetObjectTransform(TVector3(), 0, 1.0, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(m.m[r][c], want.m[r][c]) << "a billboard takes the view's yaw";
}

// numpy from the written formulas, row vectors; one projected point per
// input line: cam(8) viewport(4) object(10) point(3).
const char* const kScript = R"PY(
import sys
import numpy as np

def rot_x(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 0], [0, 0, 0, 1]], dtype=float)

def rot_y(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1]], dtype=float)

def rot_axis(x, y, z, a):
    c, s = np.cos(a), np.sin(a)
    h = 1 - c
    m = np.identity(4)
    m[:3, :3] = [[c + x * x * h, x * y * h - z * s, x * z * h + y * s],
                 [x * y * h + z * s, c + y * y * h, y * z * h - x * s],
                 [x * z * h - y * s, y * z * h + x * s, c + z * z * h]]
    return m

def translate(x, y, z):
    m = np.identity(4)
    m[3, :3] = [x, y, z]
    return m

out = []
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    if not v:
        continue
    ax, ay, az, dist, crx, cry, crz, angle = v[0:8]
    vx, vy, vw, vh = v[8:12]
    px, py, pz, orx, ory, orz, bb, sx, sy, sz = v[12:22]
    p = np.array(v[22:25] + [1.0])
    d = np.array([0, 0, 1, 1.0]) @ rot_x(crx) @ rot_y(cry)
    eye = np.array([ax, ay, az]) - dist * d[:3]
    view = translate(*(-eye)) @ rot_y(-cry) @ rot_x(-crx)
    yaw = cry if bb else ory
    r = rot_x(orx) @ rot_y(yaw)
    axis = (np.array([0, 0, 1, 1.0]) @ r)[:3]
    obj = np.diag([sx, sy, sz, 1.0]) @ r @ rot_axis(*axis, orz) @ translate(px, py, pz)
    cam = p @ obj @ view
    diag = np.sqrt((vw / 10) ** 2 + (vh / 10) ** 2) * 10
    focal = 1.0 / np.tan(np.radians(angle / 2)) if 0 < angle < 180 else 1.0
    X = Y = 0.0
    if cam[2] != 0:
        X, Y = focal * cam[0] / cam[2], focal * cam[1] / cam[2]
    X, Y = X * np.cos(crz) - Y * np.sin(crz), X * np.sin(crz) + Y * np.cos(crz)
    out.append('%.17g %.17g %.17g' % (vx + vw * 0.5 + X * diag, vy + vh * 0.5 - Y * diag, cam[2]))
print('\n'.join(out))
)PY";

QString NumpyPython()
{
    // The first interpreter that can import numpy is taken. One that is missing, fails the import
    // or does not finish within 30 seconds is passed over, and an empty string tells the caller to
    // skip.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import numpy"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// One projected point: x and y on the screen, and z as the depth in camera space before the
// division. Comparing the depth too helps to tell an error in the matrices from one in the
// projection.
struct TProjected {
    double x;
    double y;
    double z;
};

TEST(View3D_Projection, RandomScenesMatchNumpy)
{
    const QString python = NumpyPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with numpy (Debian python3-numpy) is not installed; cross-check not run";
    // The fixed seed makes a run repeatable. The standard leaves the distributions' exact output
    // to the library, but the drawn values themselves go to the script, so both sides work on the
    // same scene.
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> coord(-300, 300);
    std::uniform_real_distribution<double> size(0.2, 3);
    std::ostringstream input;
    // Seventeen significant digits are enough for a double to be read back exactly, so the text
    // adds no rounding of its own.
    input.precision(17);
    std::vector<TProjected> ours;
    for (int scene = 0; scene < 40; ++scene) {
        C3DView view;
        view.ax = coord(rng);
        view.ay = coord(rng) / 3;
        view.az = coord(rng);
        view.distance = 200 + std::fabs(coord(rng)) * 3;
        view.rx = angle(rng) / 3;
        view.ry = angle(rng);
        // Every third scene has no roll; the others roll by up to 45 degrees either way.
        view.rz = scene % 3 == 0 ? 0.0 : angle(rng) / 4;
        // The angle stays between 30 and 130 degrees, inside the range where the focal length is
        // computed from it.
        view.angle = 30 + std::fabs(coord(rng)) / 3;
        // The script works out the eye from the same fields, so a stale eye here would make the
        // two sides disagree.
        view.UpdateEye();
        // The order in which these arguments call rng is the compiler's choice. The viewport's own
        // fields are written to the input below, so the comparison does not depend on it.
        const TRect viewport(static_cast<int>(rng() % 50), static_cast<int>(rng() % 50), 200 + rng() % 800,
                             150 + rng() % 600);
        view.SetViewport(viewport);
        TMatrix4 v;
        view.GetViewMatrix(v);
        for (int k = 0; k < 3; ++k) {
            C3DObject o;
            o.SetBox(50 + std::fabs(coord(rng)), 50 + std::fabs(coord(rng)), 50 + std::fabs(coord(rng)));
            o.px = coord(rng);
            o.py = coord(rng) / 5;
            o.pz = coord(rng);
            o.rx = angle(rng);
            o.ry = angle(rng);
            o.rz = angle(rng);
            o.billboard = k == 2;
            // Changing only the type keeps the box's eight vertices and brings the mesh scales
            // into play. Object 0 stays a plain box and object 2 is a billboard.
            if (k == 1) {
                o.type = k3DMesh;
                o.mesh.sx = size(rng);
                o.mesh.sy = size(rng);
                o.mesh.sz = size(rng);
            }
            TMatrix4 m;
            view.GetObjectMatrix(o, m);
            // m is both an operand and the result, so SetProduct must not overwrite an element it
            // still has to read.
            m.SetProduct(m, v);
            for (const C3DVertex& p : o.vertices.vertices) {
                TVector3 c;
                m.TransformPoint(TVector3(p.x, p.y, p.z), c);
                TProjected s{0, 0, c.z};
                view.Project(c, s.x, s.y);
                ours.push_back(s);
                // 25 numbers go out in the order the script slices them: 8 for the camera, 4 for
                // the viewport, 10 for the object and 3 for the point. A field added or moved here
                // has to change in the script as well.
                input << view.ax << ' ' << view.ay << ' ' << view.az << ' ' << view.distance << ' ' << view.rx << ' '
                      << view.ry << ' ' << view.rz << ' ' << view.angle << ' ' << viewport.x << ' ' << viewport.y
                      << ' ' << viewport.width << ' ' << viewport.height << ' ' << o.px << ' ' << o.py << ' ' << o.pz
                      << ' ' << o.rx << ' ' << o.ry << ' ' << o.rz << ' ' << (o.billboard ? 1 : 0) << ' '
                      << o.mesh.sx << ' ' << o.mesh.sy << ' ' << o.mesh.sz << ' ' << p.x << ' ' << p.y << ' ' << p.z
                      << '\n';
            }
        }
    }
    QProcess p;
    p.start(python, {"-c", kScript});
    ASSERT_TRUE(p.waitForStarted(30000));
    p.write(QByteArray::fromStdString(input.str()));
    // The script reads until its input ends and prints only after that. With the channel left open
    // it would go on waiting, and the wait below would time out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::istringstream theirs(p.readAllStandardOutput().toStdString());
    std::size_t compared = 0;
    for (const TProjected& s : ours) {
        TProjected t{};
        // Results are matched by position alone: output line n belongs to point n, so a short or
        // unreadable answer ends the test here instead of shifting the pairs.
        ASSERT_TRUE(theirs >> t.x >> t.y >> t.z) << "numpy gave fewer points, at " << compared;
        // 1e-9, widened by the rounding of large coordinates: points near
        // the eye plane project far out.
        const double tolerance = 1e-9 + 1e-13 * std::max({std::fabs(t.x), std::fabs(t.y), std::fabs(t.z)});
        EXPECT_NEAR(s.z, t.z, tolerance) << "point " << compared;
        EXPECT_NEAR(s.x, t.x, tolerance) << "point " << compared;
        EXPECT_NEAR(s.y, t.y, tolerance) << "point " << compared;
        ++compared;
    }
    // 40 scenes of 3 boxes with 8 vertices make 960 points. The loop follows our own list, so this
    // count is what notices a box built with too few vertices.
    EXPECT_EQ(compared, 40u * 3u * 8u);
}

} // namespace view3d_projection_test
} // namespace vorn
