#pragma once
// The vertex and face lists that carry every scene object's shape in its own
// object space (y up, standing on y = 0), and the builders of the built-in
// shapes. Faces of boxes, roofs and stairways run clockwise when seen from
// outside on a screen whose y points down, the winding back-face culling
// expects; a plane's quads run clockwise seen from below.
//
// Face indices are not checked against the vertex list here; whoever walks
// faces of loaded meshes checks them (C3DFace::IsValidFor). Application
// thread only.
#include "engine/support/pixel_types.h"

#include <vector>

namespace vorn {

struct C3DVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;
    TBpp32 colour = 0;
    double u = 0.0;
    double v = 0.0;
};

class C3DVertexList {
public:
    std::vector<C3DVertex> vertices;
    // Axis indices 0, 1, 2 of the bounds, -1 when none (ClassifyAxes).
    int longestAxis = -1;
    int shortestAxis = -1;
    int flatAxis = -1;

    int Count() const { return static_cast<int>(vertices.size()); }
    void Clear();
    void Reset();
    // Null outside the list.
    C3DVertex* GetVertex(int n);
    const C3DVertex* GetVertex(int n) const;
    C3DVertex& AddEmptyVertex();
    C3DVertex& AddVertexCopy(const C3DVertex& vertex);
    // Grey, normal = the position made unit length (zero at the origin).
    C3DVertex& AddVertex(double x, double y, double z);
    C3DVertex& AddVertexWithNormal(double x, double y, double z, TBpp32 colour, double u, double v);
    C3DVertex& AddVertexFull(double x, double y, double z, double nx, double ny, double nz, TBpp32 colour, double u,
                             double v);
    void CopyFrom(const C3DVertexList& other);
    // Nothing written for an empty list.
    void GetBounds(double& minX, double& maxX, double& minY, double& maxY, double& minZ, double& maxZ) const;
    void ClassifyAxes();
    // The origin for an empty list.
    void GetCentroid(double& x, double& y, double& z) const;
    void ScaleBy(double sx, double sy, double sz);
    void TranslateBy(double dx, double dy, double dz);
    void CenterOnCentroid();
    void NormalizeSize(double r);
    void MirrorAxes(bool x, bool y, bool z);
    void Rotate90(bool x, bool y, bool z);

    void BuildBox(double w, double h, double d, TBpp32 colour);
    void BuildBoxFromBounds(double minX, double maxX, double minY, double maxY, double minZ, double maxZ,
                            TBpp32 colour);
    // cx, cz below 1 count as 1.
    void BuildPlane(double w, double d, int cx, int cz, TBpp32 colour);
    void BuildRoof(double w, double h, double d, double m, TBpp32 colour);
    void BuildStairway(double w, double h, double d, int n, TBpp32 colour);
};

struct C3DFace {
    int count = 0;
    int idx[4] = {0, 0, 0, 0};
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;

    // A triangle or quad whose corners all name vertices of a list of
    // vertexCount.
    bool IsValidFor(int vertexCount) const;
};

class C3DFaceList {
public:
    std::vector<C3DFace> faces;

    int Count() const { return static_cast<int>(faces.size()); }
    void Clear();
    void Reset();
    C3DFace* GetFace(int n);
    const C3DFace* GetFace(int n) const;
    C3DFace& AddEmptyFace();
    C3DFace& AddTriangle(int a, int b, int c);
    C3DFace& AddQuad(int a, int b, int c, int d);
    C3DFace& AddFaceCopy(const C3DFace& face);
    void CopyFrom(const C3DFaceList& other);
    // Faces with corners outside the list keep their normal.
    void ComputeNormals(const C3DVertexList& list);
    void ReverseWinding();

    void BuildBoxFaces();
    void BuildBoxTriangles();
    void BuildPlaneFaces(int cx, int cz);
    void BuildRoofFaces();
    void BuildStairwayFaces(int n);
};

} // namespace vorn
