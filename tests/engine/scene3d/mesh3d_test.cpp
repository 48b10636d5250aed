// Vertex and face lists of the scene objects and the built-in shapes.
#include "engine/scene3d/math3d.h"
#include "engine/scene3d/mesh3d.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace mesh3d_test {

// Axis numbers are 0 for x, 1 for y and 2 for z; -1 means that no single axis qualifies.
struct TAxes {
    int longest;
    int shortest;
    int flat;
};

// Only reads the stored classification. The shapes below get no ClassifyAxes() call, so their
// builders must have done it.
TAxes AxesOf(const C3DVertexList& list)
{
    return {list.longestAxis, list.shortestAxis, list.flatAxis};
}

// The outward normal of a face, from the winding of its first three corners.
TVector3 WindingNormal(const C3DVertexList& v, const C3DFace& f)
{
    // GetVertex() gives null for an index outside the list, so the face has to be valid for this
    // vertex list.
    const C3DVertex& a = *v.GetVertex(f.idx[0]);
    const C3DVertex& b = *v.GetVertex(f.idx[1]);
    const C3DVertex& c = *v.GetVertex(f.idx[2]);
    TVector3 n;
    n.SetNormalOf(TVector3(a.x, a.y, a.z), TVector3(b.x, b.y, b.z), TVector3(c.x, c.y, c.z));
    return n;
}

// Averages the corners in use, so it serves triangles and quads alike. The count must not be 0, as
// it is the divisor.
TVector3 FaceCentre(const C3DVertexList& v, const C3DFace& f)
{
    TVector3 c;
    for (int k = 0; k < f.count; ++k) {
        const C3DVertex& p = *v.GetVertex(f.idx[k]);
        c.Add(TVector3(p.x, p.y, p.z));
    }
    c.Scale(1.0 / f.count);
    return c;
}

TEST(Mesh3D_Axes, ClassificationOfBuiltShapes)
{
    struct TCase {
        std::string name;
        C3DVertexList list;
        TAxes want;
    };
    TCase cases[4];
    cases[0].name = "cube";
    cases[0].list.BuildBox(100, 100, 100, 0xff000000u);
    // With three equal extents there is neither a longest nor a shortest axis.
    cases[0].want = {-1, -1, -1};
    cases[1].name = "200 x 100 x 50 box";
    cases[1].list.BuildBox(200, 100, 50, 0xff000000u);
    cases[1].want = {0, 2, -1};
    cases[2].name = "square plane";
    cases[2].list.BuildPlane(200, 200, 1, 1, 0xff000000u);
    // x and z tie for the longest, so neither is chosen, while y has no extent and is both the
    // shortest axis and the flat one.
    cases[2].want = {-1, 1, 1};
    cases[3].name = "tall narrow roof";
    cases[3].list.BuildRoof(10, 300, 40, 0.5, 0xff000000u);
    cases[3].want = {1, 0, -1};
    for (const TCase& c : cases) {
        const TAxes got = AxesOf(c.list);
        EXPECT_EQ(got.longest, c.want.longest) << c.name;
        EXPECT_EQ(got.shortest, c.want.shortest) << c.name;
        EXPECT_EQ(got.flat, c.want.flat) << c.name;
    }
    C3DVertexList empty;
    empty.ClassifyAxes();
    EXPECT_EQ(empty.longestAxis, -1);
    // Starting from 5 proves that GetCentroid() writes its results even for an empty list.
    double x = 5;
    double y = 5;
    double z = 5;
    empty.GetCentroid(x, y, z);
    EXPECT_EQ(x + y + z, 0.0) << "the centroid of nothing is the origin";
}

// Boxes and roofs must wind clockwise seen from outside (screen y down), so
// the normal from their winding points out of the shape, and the stored
// normal agrees with it.
TEST(Mesh3D_Winding, ClosedShapesFaceOutward)
{
    C3DVertexList box;
    C3DFaceList boxFaces;
    box.BuildBox(120, 80, 60, 0xff000000u);
    boxFaces.BuildBoxFaces();
    C3DVertexList roof;
    C3DFaceList roofFaces;
    roof.BuildRoof(100, 20, 30, 0.5, 0xff000000u);
    roofFaces.BuildRoofFaces();
    struct TCase {
        const char* name;
        C3DVertexList* v;
        C3DFaceList* f;
        // A point within the shape, such as half the box's height of 80. The direction from it to
        // a face centre tells which way is outward.
        TVector3 inside;
    } cases[] = {{"box", &box, &boxFaces, {0, 40, 0}}, {"roof", &roof, &roofFaces, {0, 5, 0}}};
    for (const TCase& c : cases) {
        // Must run before the stored normals are read below; the normal from the winding is worked
        // out separately and does not depend on it.
        c.f->ComputeNormals(*c.v);
        for (int i = 0; i < c.f->Count(); ++i) {
            const C3DFace& f = *c.f->GetFace(i);
            TVector3 out = FaceCentre(*c.v, f);
            out.Subtract(c.inside);
            // A positive dot product means less than 90 degrees between the normal and the outward
            // direction, so neither has to be parallel or of unit length.
            EXPECT_GT(WindingNormal(*c.v, f).Dot(out), 0.0) << c.name << " face " << i;
            EXPECT_GT(TVector3(f.nx, f.ny, f.nz).Dot(out), 0.0) << c.name << " face " << i;
            EXPECT_NEAR(TVector3(f.nx, f.ny, f.nz).Length(), 1.0, 1e-12) << c.name << " face " << i;
        }
    }
    EXPECT_NEAR(boxFaces.GetFace(0)->ny, 1.0, 1e-12) << "top";
    EXPECT_NEAR(boxFaces.GetFace(5)->ny, -1.0, 1e-12) << "bottom";
}

TEST(Mesh3D_Builders, PlaneGridStairwayAndTriangles)
{
    C3DVertexList plane;
    C3DFaceList planeFaces;
    plane.BuildPlane(200, 100, 1, 1, 0xff123456u);
    planeFaces.BuildPlaneFaces(1, 1);
    ASSERT_EQ(plane.Count(), 4);
    ASSERT_EQ(planeFaces.Count(), 1);
    const C3DFace& q = *planeFaces.GetFace(0);
    // The vertices lie row by row, two to a row, so the corner order 0, 1, 3, 2 walks round the
    // quad instead of crossing it.
    EXPECT_EQ(q.idx[0], 0);
    EXPECT_EQ(q.idx[1], 1);
    EXPECT_EQ(q.idx[2], 3);
    EXPECT_EQ(q.idx[3], 2);
    // Half of 200 and half of 100: the plane is centred on the origin.
    EXPECT_DOUBLE_EQ(plane.GetVertex(3)->x, 100);
    EXPECT_DOUBLE_EQ(plane.GetVertex(3)->z, 50);
    EXPECT_EQ(plane.GetVertex(2)->colour, 0xff123456u);
    planeFaces.ComputeNormals(plane);
    EXPECT_NEAR(planeFaces.GetFace(0)->ny, -1.0, 1e-12) << "a plane's quads face down";

    C3DVertexList grid;
    C3DFaceList gridFaces;
    grid.BuildPlane(300, 200, 3, 2, 0xff000000u);
    gridFaces.BuildPlaneFaces(3, 2);
    // Three by two cells need 4 * 3 = 12 grid points, which makes 11 the highest index.
    EXPECT_EQ(grid.Count(), 12);
    EXPECT_EQ(gridFaces.Count(), 6);
    const C3DFace& last = *gridFaces.GetFace(5);
    EXPECT_EQ(last.idx[2], 11) << "the last quad reaches the far corner";
    C3DVertexList zero;
    zero.BuildPlane(10, 10, 0, 0, 0xff000000u);
    EXPECT_EQ(zero.Count(), 4) << "zero cells count as one";

    C3DVertexList stairs;
    C3DFaceList stairFaces;
    // Zero steps must give empty lists, unlike the plane, where zero cells count as one.
    stairs.BuildStairway(100, 20, 30, 0, 0xff000000u);
    stairFaces.BuildStairwayFaces(0);
    EXPECT_EQ(stairs.Count(), 0);
    EXPECT_EQ(stairFaces.Count(), 0);
    stairs.BuildStairway(100, 20, 30, 5, 0xff000000u);
    stairFaces.BuildStairwayFaces(5);
    // Each step has 8 vertices and 2 faces, shared with no other step.
    EXPECT_EQ(stairs.Count(), 40);
    EXPECT_EQ(stairFaces.Count(), 10);
    double b[6] = {};
    stairs.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[3], 100) << "the top tread at 5 h";
    EXPECT_DOUBLE_EQ(b[5], 150) << "five treads deep";

    C3DFaceList tris;
    tris.BuildBoxTriangles();
    // Two triangles for each of the six sides. The second one, 2, 3, 0, closes the quad along the
    // diagonal from corner 0 to corner 2.
    ASSERT_EQ(tris.Count(), 12);
    EXPECT_EQ(tris.GetFace(1)->idx[0], 2);
    EXPECT_EQ(tris.GetFace(1)->idx[1], 3);
    EXPECT_EQ(tris.GetFace(1)->idx[2], 0);
    tris.ReverseWinding();
    // The first and last corners have changed places, which turns the face to the other side.
    EXPECT_EQ(tris.GetFace(0)->idx[0], 2);
    EXPECT_EQ(tris.GetFace(0)->idx[2], 0);
}

TEST(Mesh3D_Lists, LookupsAndEdits)
{
    C3DVertexList v;
    EXPECT_EQ(v.GetVertex(-1), nullptr);
    EXPECT_EQ(v.GetVertex(0), nullptr);
    // The returned reference is read before the next vertex is added, so the test does not depend
    // on it surviving growth of the list.
    const C3DVertex& origin = v.AddVertex(0, 0, 0);
    EXPECT_EQ(origin.nx + origin.ny + origin.nz, 0.0) << "the origin has no normal";
    EXPECT_EQ(origin.colour, 0xff808080u);
    v.AddVertex(0, 3, 4);
    // The default normal is the direction from the origin to the vertex: (0, 3, 4) has length 5,
    // giving 4 / 5.
    EXPECT_NEAR(v.GetVertex(1)->nz, 0.8, 1e-12);
    EXPECT_EQ(v.GetVertex(2), nullptr);
    EXPECT_EQ(v.AddEmptyVertex().colour, 0xff000000u);

    C3DVertexList w;
    w.AddVertex(1, 2, 3);
    w.AddVertex(3, 6, 5);
    // The x values 1 and 3 trade places, so the mirror lies at their middle, 2, and not at 0. The
    // shape stays where it was.
    w.MirrorAxes(true, false, false);
    EXPECT_DOUBLE_EQ(w.GetVertex(0)->x, 3);
    EXPECT_DOUBLE_EQ(w.GetVertex(1)->x, 1);
    w.CenterOnCentroid();
    double cx = 1;
    double cy = 1;
    double cz = 1;
    w.GetCentroid(cx, cy, cz);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(cz, 0, 1e-12);
    // Centring comes first because the size is measured from the origin. The vertices then lie at
    // distance sqrt(6) on opposite sides and are scaled to 10.
    w.NormalizeSize(10);
    EXPECT_NEAR(TVector3(w.GetVertex(0)->x, w.GetVertex(0)->y, w.GetVertex(0)->z).Length(), 10, 1e-9);

    C3DVertexList turn;
    turn.AddVertex(1, 0, 0);
    // A quarter turn about z takes +x to +y. The x part may keep a rounding remnant of the cosine,
    // hence the tolerance.
    turn.Rotate90(false, false, true);
    EXPECT_NEAR(turn.GetVertex(0)->x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(turn.GetVertex(0)->y, 1);

    C3DFace bad;
    bad.count = 4;
    // Index 8 needs at least nine vertices, so a list of 8 is one too short.
    bad.idx[3] = 8;
    EXPECT_TRUE(bad.IsValidFor(9));
    EXPECT_FALSE(bad.IsValidFor(8));
    // A face has at most four corners, so a count of 5 is invalid however many vertices there are.
    bad.count = 5;
    EXPECT_FALSE(bad.IsValidFor(9));
}

} // namespace mesh3d_test
} // namespace vorn
