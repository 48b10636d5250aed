#pragma once
// The 3D perspective scene of a 3D vector object: up to 1024 objects
// (stage, cameras, boxes, planes, roofs, stairways, loaded meshes) with a
// current object, per-object selection flags and the counters that number
// new objects' default names. World space has y up and the ground at y = 0;
// lengths have no unit, angles are radians except a camera's field of view
// in degrees. The scene owns its objects. Application thread only.
#include "engine/scene3d/math3d.h"
#include "engine/scene3d/mesh3d.h"
#include "engine/support/pixel_types.h"
#include "engine/support/ptr_list.h"

#include <string>

namespace vorn {

class C3DView;

enum E3DObjectKind : int {
    k3DNone = 0,
    k3DCamera = 1,
    k3DBox = 2,
    k3DPlane = 3,
    k3DRoof = 4,
    k3DStairway = 5,
    k3DMesh = 7,
};

constexpr int k3DMaxObjects = 1024;
constexpr TBpp32 kDefaultObjectColor = 0xff40ff40u;
inline constexpr TBpp32 DefaultObjectColor()
{
    return kDefaultObjectColor;
}

// A camera: the point it orbits and looks at, the eye's distance from it,
// pitch rx, yaw ry, roll rz (radians) and the field of view in degrees.
struct T3DCameraRecord {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    double distance = 0.0;
    double rx = 0.0;
    double ry = 0.0;
    double rz = 0.0;
    double angle = 0.0;
    bool defaultCamera = false;
};

struct T3DBoxParams {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct T3DPlaneParams {
    double x = 0.0;
    double z = 0.0;
    int divisionsX = 0;
    int divisionsZ = 0;
    bool stage = false;
};

struct T3DRoofParams {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double m = 0.0;
};

struct T3DStairwayParams {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int n = 0;
};

// A loaded mesh: the bounds of its vertices, the size it is shown at and the
// per-axis scale between the two.
struct T3DMeshParams {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    double minZ = 0.0;
    double maxZ = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};

class C3DObject {
public:
    int type = k3DNone;
    T3DCameraRecord camera;
    T3DBoxParams box;
    T3DPlaneParams plane;
    T3DRoofParams roof;
    T3DStairwayParams stairway;
    T3DMeshParams mesh;
    TBpp32 color = 0xffff0000u;
    bool visible = true;
    C3DVertexList vertices;
    C3DFaceList faces;
    std::wstring name;
    double px = 0.0;
    double py = 0.0;
    double pz = 0.0;
    double ry = 0.0;
    double rx = 0.0;
    double rz = 0.0;
    bool billboard = false;
    int divlong = 1;
    int divshort = 1;

    void SetCamera(const C3DView& view);
    void SetBox(double x, double y, double z);
    void SetPlane(double x, double z, int divisionsX, int divisionsZ);
    void SetRoof(double x, double y, double z, double m);
    void SetStairway(double x, double y, double z, int n);
    // Kind 7 from loaded lists; a mesh without extent along an axis keeps
    // scale 1 there.
    void SetMesh(const C3DVertexList& vertexList, const C3DFaceList& faceList, double x, double y, double z);
    void SetMeshSize(double x, double y, double z);
    void SetBoxFromBounds(double minX, double maxX, double minY, double maxY, double minZ, double maxZ);
    void RebuildMesh();
    // Every field but the two lists, then the lists rebuilt (copied for a
    // mesh). A null other changes nothing.
    void CopyFrom(const C3DObject* other);
    // py so that the lowest corner of the turned shape lies at height h.
    void PlaceOnGround(double h);
    void MoveHorizontal(double dx, double dz)
    {
        px += dx;
        pz += dz;
    }
    void MoveVertical(double dy) { py += dy; }
    bool IsStage() const { return type == k3DPlane && plane.stage; }
    bool IsNotStage() const { return !IsStage(); }
    bool IsMovable() const { return type != k3DCamera && !IsStage(); }
    // The placement without the view's billboard yaw.
    void GetPlacement(TMatrix4& out) const;

private:
    void UpdateMeshScale();
};

class C3DScene {
public:
    TSelectableList<C3DObject> objects{k3DMaxObjects};
    int cameraCount = 0;
    int boxCount = 0;
    int planeCount = 0;
    int roofCount = 0;
    int stairwayCount = 0;

    C3DScene() = default;
    C3DScene(const C3DScene&) = delete;
    C3DScene& operator=(const C3DScene&) = delete;

    int Count() const { return objects.Count(); }
    bool IsFull() const { return Count() >= k3DMaxObjects; }
    C3DObject* Get(int i) const { return objects.Get(i); }
    int CurrentIndex() const { return objects.CurrentIndex(); }
    C3DObject* GetCurrent() const { return objects.GetCurrent(); }
    // Makes i the current and only selected object; an invalid i changes
    // nothing.
    void SelectOnly(int i);

    // Each null (nothing added) when the scene is full.
    C3DObject* AddObject(int* outIndex = nullptr);
    C3DObject* AddBox(TBpp32 colour);
    C3DObject* AddPlane(TBpp32 colour);
    C3DObject* AddRoof(TBpp32 colour);
    C3DObject* AddStairway(TBpp32 colour);
    C3DObject* DuplicateCurrent(int* outIndex = nullptr);
    void DeleteCurrent();
    void Clear();
    // Objects, order, counters and current index; other's other selection
    // flags are not kept. A null other leaves the scene empty.
    void CopyFrom(const C3DScene* other);
    void DeselectCamera();
    void SetDefaultCamera(int i);
    int FindDefaultCamera() const;
    int FindStage() const;
    int CountKind(int kind) const;
    void ResetCounters();
    // The scene of a new 3D layer: the stage and one box, both on the ground.
    void BuildDefault();
};

} // namespace vorn
