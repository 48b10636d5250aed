/*
 * Fills, measures and reshapes vertex and face lists, and builds boxes, planes, roofs and
 * stairways from two matching halves. The vertex builder of a shape fixes the order of its corners
 * and the face builder refers to them by number, so both must change together and be given the
 * same divisions or step count. Face normals come last, from ComputeNormals, once both lists are
 * filled. Vertex normals are set as a vertex is added; scaling, moving, mirroring and turning
 * change positions alone. Those operations also leave the axis classes as they were until
 * ClassifyAxes runs again.
 */
#include "engine/scene3d/mesh3d.h"

#include "engine/scene3d/math3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn {

namespace {

constexpr TBpp32 kEmptyVertexColour = 0xff000000u;
constexpr TBpp32 kGreyVertexColour = 0xff808080u;
// cos 90 degrees as the double the turn tables compute with.
constexpr double kCos90 = 6.123233995736766e-17;

} // namespace

void C3DVertexList::Clear()
{
    // Swapping with an empty vector gives the storage back, whereas Reset keeps the capacity for
    // the next build.
    std::vector<C3DVertex>().swap(vertices);
    longestAxis = shortestAxis = flatAxis = -1;
}

void C3DVertexList::Reset()
{
    vertices.clear();
    longestAxis = shortestAxis = flatAxis = -1;
}

C3DVertex* C3DVertexList::GetVertex(int n)
{
    return n >= 0 && n < Count() ? &vertices[static_cast<std::size_t>(n)] : nullptr;
}

const C3DVertex* C3DVertexList::GetVertex(int n) const
{
    return n >= 0 && n < Count() ? &vertices[static_cast<std::size_t>(n)] : nullptr;
}

C3DVertex& C3DVertexList::AddEmptyVertex()
{
    C3DVertex v;
    v.colour = kEmptyVertexColour;
    return AddVertexCopy(v);
}

// The returned reference, like a pointer from GetVertex, lasts only until the next vertex is
// added, since push_back may move the whole vector.
C3DVertex& C3DVertexList::AddVertexCopy(const C3DVertex& vertex)
{
    vertices.push_back(vertex);
    return vertices.back();
}

C3DVertex& C3DVertexList::AddVertex(double x, double y, double z)
{
    return AddVertexWithNormal(x, y, z, kGreyVertexColour, 0.0, 0.0);
}

// Uses the direction from the origin as the normal: a vertex at (3, 0, 4) gets (0.6, 0, 0.8).
C3DVertex& C3DVertexList::AddVertexWithNormal(double x, double y, double z, TBpp32 colour, double u, double v)
{
    TVector3 n(x, y, z);
    n.Normalize(1.0);
    return AddVertexFull(x, y, z, n.x, n.y, n.z, colour, u, v);
}

C3DVertex& C3DVertexList::AddVertexFull(double x, double y, double z, double nx, double ny, double nz,
                                        TBpp32 colour, double u, double v)
{
    C3DVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.nx = nx;
    vertex.ny = ny;
    vertex.nz = nz;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return AddVertexCopy(vertex);
}

void C3DVertexList::CopyFrom(const C3DVertexList& other)
{
    if (&other != this) {
        Reset();
        vertices = other.vertices;
    }
    // Runs for a self-copy too, so the axis classes match the vertices in either case.
    ClassifyAxes();
}

void C3DVertexList::GetBounds(double& minX, double& maxX, double& minY, double& maxY, double& minZ,
                              double& maxZ) const
{
    if (vertices.empty())
        return;
    minX = maxX = vertices[0].x;
    minY = maxY = vertices[0].y;
    minZ = maxZ = vertices[0].z;
    for (const C3DVertex& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
}

// Compares the extents strictly, so a tie leaves -1: a cube has no longest and no shortest axis. A
// plane of 364 by 273 at y = 0 gives longest 0, shortest 1 and flat 1. When several extents are
// zero the last one wins, so a single vertex reports flat axis 2.
void C3DVertexList::ClassifyAxes()
{
    longestAxis = shortestAxis = flatAxis = -1;
    if (vertices.empty())
        return;
    double b[6] = {};
    GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    const double e[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    for (int a = 0; a < 3; ++a) {
        const double o1 = e[(a + 1) % 3];
        const double o2 = e[(a + 2) % 3];
        if (e[a] > o1 && e[a] > o2)
            longestAxis = a;
        if (e[a] < o1 && e[a] < o2)
            shortestAxis = a;
        if (e[a] == 0.0)
            flatAxis = a;
    }
}

// The mean of the vertices, not the centre of the volume; a corner stored twice, as on stairways,
// weighs twice.
void C3DVertexList::GetCentroid(double& x, double& y, double& z) const
{
    x = y = z = 0.0;
    if (vertices.empty())
        return;
    for (const C3DVertex& v : vertices) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    const double n = static_cast<double>(vertices.size());
    x /= n;
    y /= n;
    z /= n;
}

void C3DVertexList::ScaleBy(double sx, double sy, double sz)
{
    for (C3DVertex& v : vertices) {
        v.x *= sx;
        v.y *= sy;
        v.z *= sz;
    }
}

void C3DVertexList::TranslateBy(double dx, double dy, double dz)
{
    for (C3DVertex& v : vertices) {
        v.x += dx;
        v.y += dy;
        v.z += dz;
    }
}

void C3DVertexList::CenterOnCentroid()
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    GetCentroid(x, y, z);
    TranslateBy(-x, -y, -z);
}

// Scales evenly about the origin until the farthest vertex lies at distance r. Centre the shape
// first if r is to be measured from its middle.
void C3DVertexList::NormalizeSize(double r)
{
    double far = 0.0;
    for (const C3DVertex& v : vertices)
        far = std::max(far, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // With no vertices, or all of them at the origin, there is nothing to scale and the division
    // below would be by zero.
    if (far == 0.0)
        return;
    const double s = r / far;
    ScaleBy(s, s, s);
}

// Reflects within the shape's own bounds, so it stays in place: with bounds 10 to 30, a coordinate
// of 12 becomes 30 - (12 - 10) = 28. Mirroring an odd number of axes turns the winding of the
// faces round, which C3DFaceList::ReverseWinding can undo.
void C3DVertexList::MirrorAxes(bool x, bool y, bool z)
{
    if (vertices.empty())
        return;
    double b[6] = {};
    GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (C3DVertex& v : vertices) {
        if (x)
            v.x = b[1] - (v.x - b[0]);
        if (y)
            v.y = b[3] - (v.y - b[2]);
        if (z)
            v.z = b[5] - (v.z - b[4]);
    }
}

void C3DVertexList::Rotate90(bool x, bool y, bool z)
{
    // A quarter turn with sin 1 and the computed cos, so the coordinates
    // carry the same tiny residue a general turn would.
    const auto turn = [](double& p, double& q) {
        // Both results are worked out before either is stored, because each needs the old p and q.
        // The pair (1, 0) becomes about (0, 1), and (0, 1) becomes about (-1, 0).
        const double np = p * kCos90 - q;
        const double nq = p + q * kCos90;
        p = np;
        q = nq;
    };
    // The turns are about the origin and applied in the order x, y, z, each to the result of the
    // one before; another order gives another orientation.
    for (C3DVertex& v : vertices) {
        if (x)
            turn(v.y, v.z);
        if (y)
            turn(v.x, v.z);
        if (z)
            turn(v.x, v.y);
    }
}

void C3DVertexList::BuildBox(double w, double h, double d, TBpp32 colour)
{
    BuildBoxFromBounds(-w / 2, w / 2, 0.0, h, -d / 2, d / 2, colour);
}

void C3DVertexList::BuildBoxFromBounds(double minX, double maxX, double minY, double maxY, double minZ,
                                       double maxZ, TBpp32 colour)
{
    Reset();
    // Corners 0 to 3 go round the top and 4 to 7 round the bottom, with corner k + 4 directly
    // below corner k. BuildBoxFaces depends on this order.
    const double corners[8][3] = {{minX, maxY, maxZ}, {maxX, maxY, maxZ}, {maxX, maxY, minZ}, {minX, maxY, minZ},
                                  {minX, minY, maxZ}, {maxX, minY, maxZ}, {maxX, minY, minZ}, {minX, minY, minZ}};
    for (const auto& c : corners)
        AddVertexWithNormal(c[0], c[1], c[2], colour, 0.0, 0.0);
    ClassifyAxes();
}

// Lays out (cx + 1) * (cz + 1) vertices row by row, x running fastest, so the vertex in row i and
// column j has index i * (cx + 1) + j.
void C3DVertexList::BuildPlane(double w, double d, int cx, int cz, TBpp32 colour)
{
    Reset();
    cx = std::max(cx, 1);
    cz = std::max(cz, 1);
    for (int i = 0; i <= cz; ++i)
        for (int j = 0; j <= cx; ++j)
            AddVertexWithNormal(-w / 2 + (w / cx) * j, 0.0, -d / 2 + (d / cz) * i, colour, 0.0, 0.0);
    ClassifyAxes();
}

void C3DVertexList::BuildRoof(double w, double h, double d, double m, TBpp32 colour)
{
    Reset();
    // m slides the ridge across the depth: 0 puts it above the edge at z = d / 2, 0.5 above the
    // middle and 1 above z = -d / 2.
    const double r = d * (0.5 - m);
    const double corners[6][3] = {{-w / 2, h, r},      {w / 2, h, r},      {-w / 2, 0, -d / 2},
                                  {w / 2, 0, -d / 2}, {-w / 2, 0, d / 2}, {w / 2, 0, d / 2}};
    for (const auto& c : corners)
        AddVertexWithNormal(c[0], c[1], c[2], colour, 0.0, 0.0);
    ClassifyAxes();
}

// h and d are the height and depth of one step, not of the whole flight, and z starts at 0 instead
// of being centred. With h = d = 20, step 2 has its top at 60 and runs from z = 40 to 60.
void C3DVertexList::BuildStairway(double w, double h, double d, int n, TBpp32 colour)
{
    Reset();
    // Sized once: grown a vertex at a time, the list of a thousand steps
    // would be moved a dozen times on its way.
    vertices.reserve(static_cast<std::size_t>(std::max(n, 0)) * 8);
    for (int s = 0; s < n; ++s) {
        const double top = h * (s + 1);
        const double front = d * s;
        const double back = d * (s + 1);
        // Four corners of the upright front, then four of the tread. The edge they share is stored
        // twice, so each step owns eight vertices and its faces can be numbered from 8 * s.
        AddVertexWithNormal(-w / 2, top, front, colour, 0, 0);
        AddVertexWithNormal(w / 2, top, front, colour, 0, 0);
        AddVertexWithNormal(w / 2, h * s, front, colour, 0, 0);
        AddVertexWithNormal(-w / 2, h * s, front, colour, 0, 0);
        AddVertexWithNormal(-w / 2, top, back, colour, 0, 0);
        AddVertexWithNormal(w / 2, top, back, colour, 0, 0);
        AddVertexWithNormal(w / 2, top, front, colour, 0, 0);
        AddVertexWithNormal(-w / 2, top, front, colour, 0, 0);
    }
    ClassifyAxes();
}

bool C3DFace::IsValidFor(int vertexCount) const
{
    // Checking the count first also keeps the loop below inside the four entries of idx.
    if (count != 3 && count != 4)
        return false;
    for (int k = 0; k < count; ++k)
        if (idx[k] < 0 || idx[k] >= vertexCount)
            return false;
    return true;
}

void C3DFaceList::Clear()
{
    std::vector<C3DFace>().swap(faces);
}

void C3DFaceList::Reset()
{
    faces.clear();
}

C3DFace* C3DFaceList::GetFace(int n)
{
    return n >= 0 && n < Count() ? &faces[static_cast<std::size_t>(n)] : nullptr;
}

const C3DFace* C3DFaceList::GetFace(int n) const
{
    return n >= 0 && n < Count() ? &faces[static_cast<std::size_t>(n)] : nullptr;
}

C3DFace& C3DFaceList::AddEmptyFace()
{
    faces.emplace_back();
    return faces.back();
}

C3DFace& C3DFaceList::AddTriangle(int a, int b, int c)
{
    C3DFace& f = AddEmptyFace();
    f.count = 3;
    f.idx[0] = a;
    f.idx[1] = b;
    f.idx[2] = c;
    return f;
}

C3DFace& C3DFaceList::AddQuad(int a, int b, int c, int d)
{
    C3DFace& f = AddEmptyFace();
    f.count = 4;
    f.idx[0] = a;
    f.idx[1] = b;
    f.idx[2] = c;
    f.idx[3] = d;
    return f;
}

C3DFace& C3DFaceList::AddFaceCopy(const C3DFace& face)
{
    faces.push_back(face);
    return faces.back();
}

void C3DFaceList::CopyFrom(const C3DFaceList& other)
{
    if (&other != this)
        faces = other.faces;
}

// Takes the normal from the first three corners, so a quad is assumed to be flat. Corners in one
// line give a zero normal, which Normalize leaves alone.
void C3DFaceList::ComputeNormals(const C3DVertexList& list)
{
    for (C3DFace& f : faces) {
        const C3DVertex* a = list.GetVertex(f.idx[0]);
        const C3DVertex* b = list.GetVertex(f.idx[1]);
        const C3DVertex* c = list.GetVertex(f.idx[2]);
        if (!a || !b || !c)
            continue;
        TVector3 n;
        n.SetNormalOf(TVector3(a->x, a->y, a->z), TVector3(b->x, b->y, b->z), TVector3(c->x, c->y, c->z));
        n.Normalize(1.0);
        f.nx = n.x;
        f.ny = n.y;
        f.nz = n.z;
    }
}

// Quads keep their first corner, 0 1 2 3 becoming 0 3 2 1, while triangles 0 1 2 become 2 1 0. The
// stored normals still point the old way until ComputeNormals runs again.
void C3DFaceList::ReverseWinding()
{
    for (C3DFace& f : faces) {
        if (f.count == 3)
            std::swap(f.idx[0], f.idx[2]);
        else
            std::swap(f.idx[1], f.idx[3]);
    }
}

void C3DFaceList::BuildBoxFaces()
{
    Reset();
    // In order: top, +x side, -z side, -x side, +z side, bottom.
    AddQuad(0, 1, 2, 3);
    AddQuad(1, 5, 6, 2);
    AddQuad(3, 2, 6, 7);
    AddQuad(3, 7, 4, 0);
    AddQuad(1, 0, 4, 5);
    AddQuad(4, 7, 6, 5);
}

void C3DFaceList::BuildBoxTriangles()
{
    BuildBoxFaces();
    // A copy is needed because Reset empties the very list being split. Each quad is cut along its
    // 0-2 diagonal and both halves keep its winding, giving 12 triangles.
    const std::vector<C3DFace> quads = faces;
    Reset();
    for (const C3DFace& q : quads) {
        AddTriangle(q.idx[0], q.idx[1], q.idx[2]);
        AddTriangle(q.idx[2], q.idx[3], q.idx[0]);
    }
}

void C3DFaceList::BuildPlaneFaces(int cx, int cz)
{
    Reset();
    // The same lower limit as in BuildPlane, so that the row length used for the indices agrees
    // with the vertices.
    cx = std::max(cx, 1);
    cz = std::max(cz, 1);
    for (int i = 0; i < cz; ++i)
        for (int j = 0; j < cx; ++j) {
            // The corner of the cell with the lowest x and z. For cx = 2, the cell at i = 1, j = 0
            // has k = 3 and the quad 3, 4, 7, 6.
            const int k = i * (cx + 1) + j;
            AddQuad(k, k + 1, k + cx + 2, k + cx + 1);
        }
}

void C3DFaceList::BuildRoofFaces()
{
    Reset();
    // The slope towards -z, the underside and the slope towards +z, followed by the two gable
    // ends.
    AddQuad(0, 1, 3, 2);
    AddQuad(2, 3, 5, 4);
    AddQuad(1, 0, 4, 5);
    AddTriangle(0, 2, 4);
    AddTriangle(1, 5, 3);
}

void C3DFaceList::BuildStairwayFaces(int n)
{
    Reset();
    faces.reserve(static_cast<std::size_t>(std::max(n, 0)) * 2);
    for (int s = 0; s < n; ++s) {
        const int k = 8 * s;
        AddQuad(k, k + 1, k + 2, k + 3);
        AddQuad(k + 4, k + 5, k + 6, k + 7);
    }
}

} // namespace vorn
