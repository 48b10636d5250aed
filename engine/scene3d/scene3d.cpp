/*
 * Turns shape parameters into meshes and keeps the list of objects that make up a scene. A setter
 * stores its parameters and type, then RebuildMesh derives vertices, faces and normals from them;
 * loaded meshes instead keep copied lists and are resized through scale factors that GetPlacement
 * applies. Vertices take the object's colour while being built, so the colour has to be set before
 * the shape, and PlaceOnGround comes after it because it reads the finished faces. The scene
 * creates, duplicates and deletes objects through its list and moves the default camera flag when
 * that camera is deleted.
 */
#include "engine/scene3d/scene3d.h"

#include "engine/scene3d/view3d.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr TBpp32 kOpaque = 0xff000000u;
constexpr TBpp32 kStageColour = 0xffd0d0d0u;

// size / extent, or 1 where the mesh has no extent to scale.
double MeshScale(double size, double extent)
{
    return extent != 0.0 ? size / extent : 1.0;
}

} // namespace

// Copies the viewpoint as it is now; later changes to the view do not reach the object. The new
// camera is not the default until SetDefaultCamera picks it.
void C3DObject::SetCamera(const C3DView& view)
{
    type = k3DCamera;
    camera.ax = view.ax;
    camera.ay = view.ay;
    camera.az = view.az;
    camera.distance = view.distance;
    camera.rx = view.rx;
    camera.ry = view.ry;
    camera.rz = view.rz;
    camera.angle = view.angle;
    camera.defaultCamera = false;
}

void C3DObject::SetBox(double x, double y, double z)
{
    type = k3DBox;
    box = T3DBoxParams{x, y, z};
    RebuildMesh();
}

void C3DObject::SetPlane(double x, double z, int divisionsX, int divisionsZ)
{
    // Assigned field by field, unlike the other shapes, so that resizing the stage leaves its
    // plane.stage flag set.
    type = k3DPlane;
    plane.x = x;
    plane.z = z;
    plane.divisionsX = divisionsX;
    plane.divisionsZ = divisionsZ;
    RebuildMesh();
}

void C3DObject::SetRoof(double x, double y, double z, double m)
{
    type = k3DRoof;
    roof = T3DRoofParams{x, y, z, m};
    RebuildMesh();
}

void C3DObject::SetStairway(double x, double y, double z, int n)
{
    type = k3DStairway;
    stairway = T3DStairwayParams{x, y, z, n};
    RebuildMesh();
}

void C3DObject::SetMesh(const C3DVertexList& vertexList, const C3DFaceList& faceList, double x, double y, double z)
{
    vertices.CopyFrom(vertexList);
    faces.CopyFrom(faceList);
    // GetBounds writes nothing for an empty list, so the bounds are zeroed first; the extents are
    // then 0 and MeshScale answers 1.
    mesh.minX = mesh.maxX = mesh.minY = mesh.maxY = mesh.minZ = mesh.maxZ = 0.0;
    vertices.GetBounds(mesh.minX, mesh.maxX, mesh.minY, mesh.maxY, mesh.minZ, mesh.maxZ);
    type = k3DMesh;
    SetMeshSize(x, y, z);
}

void C3DObject::SetMeshSize(double x, double y, double z)
{
    type = k3DMesh;
    mesh.x = x;
    mesh.y = y;
    mesh.z = z;
    UpdateMeshScale();
}

// The vertices keep their loaded coordinates and only the factors change, so repeated resizing
// adds no rounding error. A mesh 50 wide that is given x = 100 gets sx = 2.
void C3DObject::UpdateMeshScale()
{
    mesh.sx = MeshScale(mesh.x, mesh.maxX - mesh.minX);
    mesh.sy = MeshScale(mesh.y, mesh.maxY - mesh.minY);
    mesh.sz = MeshScale(mesh.z, mesh.maxZ - mesh.minZ);
}

// Takes the corners as given, so the box may stand off centre or away from y = 0, unlike one from
// SetBox.
void C3DObject::SetBoxFromBounds(double minX, double maxX, double minY, double maxY, double minZ, double maxZ)
{
    type = k3DBox;
    vertices.BuildBoxFromBounds(minX, maxX, minY, maxY, minZ, maxZ, color);
    faces.BuildBoxFaces();
    faces.ComputeNormals(vertices);
}

// Empties both lists and refills them by type. Cameras and loaded meshes have no builder here and
// end up empty, so a mesh has to be given its lists again afterwards, as CopyFrom does.
void C3DObject::RebuildMesh()
{
    vertices.Reset();
    faces.Reset();
    switch (type) {
    case k3DBox:
        vertices.BuildBox(box.x, box.y, box.z, color);
        faces.BuildBoxFaces();
        break;
    case k3DPlane:
        vertices.BuildPlane(plane.x, plane.z, plane.divisionsX, plane.divisionsZ, color);
        faces.BuildPlaneFaces(plane.divisionsX, plane.divisionsZ);
        break;
    case k3DRoof:
        vertices.BuildRoof(roof.x, roof.y, roof.z, roof.m, color);
        faces.BuildRoofFaces();
        break;
    case k3DStairway:
        vertices.BuildStairway(stairway.x, stairway.y, stairway.z, stairway.n, color);
        faces.BuildStairwayFaces(stairway.n);
        break;
    default:
        break;
    }
    faces.ComputeNormals(vertices);
}

void C3DObject::CopyFrom(const C3DObject* other)
{
    if (!other || other == this)
        return;
    type = other->type;
    camera = other->camera;
    box = other->box;
    plane = other->plane;
    roof = other->roof;
    stairway = other->stairway;
    mesh = other->mesh;
    color = other->color;
    visible = other->visible;
    name = other->name;
    px = other->px;
    py = other->py;
    pz = other->pz;
    ry = other->ry;
    rx = other->rx;
    rz = other->rz;
    billboard = other->billboard;
    divlong = other->divlong;
    divshort = other->divshort;
    RebuildMesh();
    // Must follow RebuildMesh, which has just emptied the lists of a mesh.
    if (type == k3DMesh) {
        vertices.CopyFrom(other->vertices);
        faces.CopyFrom(other->faces);
    }
}

void C3DObject::GetPlacement(TMatrix4& out) const
{
    const TVector3 pos(px, py, pz);
    if (type == k3DMesh)
        out.SetObjectTransformScaled(pos, rx, ry, rz, mesh.sx, mesh.sy, mesh.sz);
    else
        out.SetObjectTransform(pos, rx, ry, rz);
}

// Turns and scales the shape at the origin, finds its lowest corner and sets py so that this
// corner lies at height h. If the lowest corner comes out at -20 and h is 0, py becomes 20. Call
// it again after a change of angle or size, since py is not kept up to date.
void C3DObject::PlaceOnGround(double h)
{
    TMatrix4 m;
    if (type == k3DMesh)
        m.SetObjectTransformScaled(TVector3(), rx, ry, rz, mesh.sx, mesh.sy, mesh.sz);
    else
        m.SetObjectTransform(TVector3(), rx, ry, rz);
    double lowest = k3DFar;
    for (const C3DFace& f : faces.faces) {
        // Faces of loaded meshes may name vertices that do not exist; skipping them keeps the
        // GetVertex result below from being null. Vertices used by no valid face do not count
        // either.
        if (!f.IsValidFor(vertices.Count()))
            continue;
        for (int k = 0; k < f.count; ++k) {
            const C3DVertex& v = *vertices.GetVertex(f.idx[k]);
            TVector3 p;
            m.TransformPoint(TVector3(v.x, v.y, v.z), p);
            lowest = std::min(lowest, p.y);
        }
    }
    py = h - lowest;
}

void C3DScene::SelectOnly(int i)
{
    if (objects.list.IsIndex(i))
        objects.SelectOnly(i);
}

// Returns null when the scene is full, and outIndex is then left unwritten.
C3DObject* C3DScene::AddObject(int* outIndex)
{
    if (IsFull())
        return nullptr;
    C3DObject* object = objects.AppendNew();
    if (object && outIndex)
        *outIndex = objects.CurrentIndex();
    return object;
}

C3DObject* C3DScene::AddBox(TBpp32 colour)
{
    C3DObject* o = AddObject();
    if (!o)
        return nullptr;
    // The colour goes in before SetBox, which copies it into every vertex; the alpha byte is
    // forced to opaque.
    o->color = colour | kOpaque;
    o->SetBox(100, 100, 100);
    o->PlaceOnGround(0);
    return o;
}

C3DObject* C3DScene::AddPlane(TBpp32 colour)
{
    C3DObject* o = AddObject();
    if (!o)
        return nullptr;
    o->color = colour | kOpaque;
    o->SetPlane(200, 200, 1, 1);
    o->PlaceOnGround(0);
    return o;
}

C3DObject* C3DScene::AddRoof(TBpp32 colour)
{
    C3DObject* o = AddObject();
    if (!o)
        return nullptr;
    o->color = colour | kOpaque;
    // With m = 0.5 the ridge lies at z = 30 * (0.5 - 0.5) = 0, above the middle.
    o->SetRoof(100, 20, 30, 0.5);
    o->PlaceOnGround(0);
    return o;
}

C3DObject* C3DScene::AddStairway(TBpp32 colour)
{
    C3DObject* o = AddObject();
    if (!o)
        return nullptr;
    o->color = colour | kOpaque;
    // Five steps of 20 by 20, so the flight is 100 wide, 100 high and 100 deep.
    o->SetStairway(100, 20, 20, 5);
    o->PlaceOnGround(0);
    return o;
}

C3DObject* C3DScene::DuplicateCurrent(int* outIndex)
{
    if (IsFull())
        return nullptr;
    const C3DObject* source = GetCurrent();
    // The copy goes directly after its source, or to the front when nothing is current; in that
    // case CopyFrom gets null and the object stays as InsertNew made it.
    const int at = source ? CurrentIndex() + 1 : 0;
    C3DObject* copy = objects.InsertNew(at);
    if (!copy)
        return nullptr;
    // source is read after the insertion, so the list must not move existing objects in memory
    // when it grows.
    copy->CopyFrom(source);
    if (outIndex)
        *outIndex = objects.CurrentIndex();
    return copy;
}

void C3DScene::DeleteCurrent()
{
    // Looked up before the removal, because afterwards the flag is gone with the object and the
    // indices have shifted.
    const int d = FindDefaultCamera();
    const int c = CurrentIndex();
    if (objects.list.IsIndex(c))
        objects.RemoveAt(c);
    objects.SyncSelection();
    // Without the test for c >= 0, having neither a current object nor a default camera would
    // match as -1 == -1. The first camera left takes over as default.
    if (c >= 0 && d == c) {
        for (int i = 0; i < Count(); ++i)
            if (Get(i)->type == k3DCamera) {
                SetDefaultCamera(i);
                break;
            }
    }
}

void C3DScene::Clear()
{
    objects.Clear();
    ResetCounters();
}

void C3DScene::CopyFrom(const C3DScene* other)
{
    if (other == this)
        return;
    Clear();
    if (!other)
        return;
    // Copied after Clear, which zeroes the counters.
    cameraCount = other->cameraCount;
    boxCount = other->boxCount;
    planeCount = other->planeCount;
    roofCount = other->roofCount;
    stairwayCount = other->stairwayCount;
    for (int i = 0; i < other->Count(); ++i)
        if (C3DObject* o = AddObject())
            o->CopyFrom(other->Get(i));
    // Done last, when the objects exist, so the selection ends up where the other scene has it.
    SelectOnly(other->CurrentIndex());
}

// Falls back to object 0, which is the stage in a scene from BuildDefault.
void C3DScene::DeselectCamera()
{
    const C3DObject* o = GetCurrent();
    if (o && o->type == k3DCamera)
        SelectOnly(0);
}

// Clears the flag on all other cameras, so at most one holds it. An index that names no camera
// leaves the scene without a default.
void C3DScene::SetDefaultCamera(int i)
{
    for (int k = 0; k < Count(); ++k) {
        C3DObject* o = Get(k);
        if (o->type == k3DCamera)
            o->camera.defaultCamera = (k == i);
    }
}

int C3DScene::FindDefaultCamera() const
{
    for (int k = 0; k < Count(); ++k)
        if (Get(k)->type == k3DCamera && Get(k)->camera.defaultCamera)
            return k;
    return -1;
}

int C3DScene::FindStage() const
{
    for (int k = 0; k < Count(); ++k)
        if (Get(k)->IsStage())
            return k;
    return -1;
}

// Counts the objects present now, whereas DeleteCurrent leaves counters such as boxCount
// untouched.
int C3DScene::CountKind(int kind) const
{
    int n = 0;
    for (int k = 0; k < Count(); ++k)
        n += Get(k)->type == kind ? 1 : 0;
    return n;
}

void C3DScene::ResetCounters()
{
    cameraCount = boxCount = planeCount = roofCount = stairwayCount = 0;
}

void C3DScene::BuildDefault()
{
    Clear();
    if (C3DObject* stage = AddObject()) {
        stage->color = kStageColour | kOpaque;
        // 364 / 4 and 273 / 3 are both 91, so the 4 by 3 division set below gives square parts.
        stage->SetPlane(364, 273, 1, 1);
        stage->plane.stage = true;
        stage->divlong = 4;
        stage->divshort = 3;
        stage->name = L"Stage";
        stage->PlaceOnGround(0);
    }
    if (C3DObject* box = AddBox(kDefaultObjectColor)) {
        // The box counter counts it, so the next box added is Box2.
        boxCount = 1;
        box->name = L"Box1";
    }
}

} // namespace vorn
