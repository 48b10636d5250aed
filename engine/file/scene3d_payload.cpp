/*
 * Turns a 3D vector object into its XML element and rebuilds it from one. Writing walks from the
 * object's flags and box to the name counters, the view's camera and then each scene object.
 * Reading first makes the target a 3D object, because the scene it fills must exist, and then
 * follows the same order. Sizes, places, angles and counts all come in through two bounded readers
 * that catch parse errors, so a bad number never stops a load. Meshes and stairways are checked
 * before an object is added, so a refused one leaves nothing behind in the scene.
 */
#include "engine/file/scene3d_payload.h"

#include "engine/document/vector_object.h"
#include "engine/file/read_budget.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/support/number_format.h"
#include "engine/support/number_parse.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace vorn {

namespace {

// Lengths, positions and angles beyond this come only from damaged files;
// bounded, they keep the projection's arithmetic finite.
constexpr double kMaxValue = 1.0e7;
// The box is cast to int, so its bound is a whole number of 16777216: a position plus a size then
// stays within 33554432, far inside a 32-bit int.
constexpr double kMaxBox = 1 << 24;
// Steps of a stairway and division counts beyond these only come from
// damaged files; each costs vertices or lines on every frame.
constexpr int kMaxSteps = 1000;
constexpr int kMaxDivisions = 1000;

// What a stairway of n steps keeps: eight vertices and two faces a step.
std::int64_t StairwayBytes(int n)
{
    // The step count is widened before the product, so the sum is made in 64 bits. At the limit of
    // 1000 steps it covers 8000 vertices and 2000 faces.
    return std::int64_t{n} * (8 * std::int64_t{sizeof(C3DVertex)} + 2 * std::int64_t{sizeof(C3DFace)});
}

// Indexed by an object's type value, so the order must match the k3D constants. ReadKvxScene3D
// compares against the same spellings as literals; a name changed here must change there too.
const char* const kObjectKindNames[] = {"", "camera", "box", "plane_xz", "roof", "stairway", "", "obj"};

double ReadNumber(const TiXmlElement* e, const char* name, double limit = kMaxValue)
{
    try {
        const double v = StringToDouble(XmlAttributeString(e, name));
        // The finite test has to come before the clamp, whose comparisons are false for NaN and
        // would let it through. An infinity becomes 0, not the limit, while a finite 3e8 becomes
        // 1e7.
        return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

// Absent 0; text that is no int gives fallback. Then held to low..high.
int ReadInteger(const TiXmlElement* e, const char* name, int low, int high, int fallback = 0)
{
    int v = fallback;
    try {
        v = StringToInt(XmlAttributeString(e, name));
    } catch (const std::exception&) {
        v = fallback;
    }
    // The fallback is held to the range as well, so a caller that wants to recognise it must
    // choose a range that includes it.
    return std::clamp(v, low, high);
}

void Put(TiXmlElement* e, const char* name, const std::string& value)
{
    e->SetAttribute(name, value.c_str());
}

void PutNumber(TiXmlElement* e, const char* name, double value)
{
    // Six significant digits survive, so 1234567 is read back as 1234570.
    Put(e, name, FormatDouble(value));
}

// Serves both the view's "Camera" child and camera objects in the list. The eye is not written,
// since ReadCamera derives it again from these values.
void WriteCamera(TiXmlElement* e, const T3DCameraRecord& c)
{
    PutNumber(e, "ax", c.ax);
    PutNumber(e, "ay", c.ay);
    PutNumber(e, "az", c.az);
    PutNumber(e, "distance", c.distance);
    PutNumber(e, "rx", c.rx);
    PutNumber(e, "ry", c.ry);
    PutNumber(e, "rz", c.rz);
    PutNumber(e, "angle", c.angle);
}

// The camera values of a view as a record, for writing the "Camera" child.
T3DCameraRecord RecordOf(const C3DView& v)
{
    // A throwaway object does the conversion through SetCamera, so the view's camera is recorded
    // exactly as a camera object's would be.
    C3DObject probe;
    probe.SetCamera(v);
    return probe.camera;
}

// Sets the view's camera from the attributes: absent values 0, rz only when
// given; the eye follows.
void ReadCamera(C3DView& v, const TiXmlElement* e)
{
    v.ax = ReadNumber(e, "ax");
    v.ay = ReadNumber(e, "ay");
    v.az = ReadNumber(e, "az");
    v.distance = ReadNumber(e, "distance");
    v.rx = ReadNumber(e, "rx");
    v.ry = ReadNumber(e, "ry");
    v.angle = ReadNumber(e, "angle");
    if (XmlHasText(e, "rz"))
        v.rz = ReadNumber(e, "rz");
    // Must stay last, as the eye is worked out from the values set above.
    v.UpdateEye();
}

void WriteMesh(TiXmlElement* e, const C3DObject& o)
{
    // LinkEndChild hands each element to its parent, which deletes it with the tree, so nothing
    // here is freed by hand. The vertex order must be kept, because faces name vertices by their
    // place in this list.
    auto* vertices = new TiXmlElement("Vertices");
    for (const C3DVertex& v : o.vertices.vertices) {
        auto* x = new TiXmlElement("Vertex");
        PutNumber(x, "x", v.x);
        PutNumber(x, "y", v.y);
        PutNumber(x, "z", v.z);
        vertices->LinkEndChild(x);
    }
    e->LinkEndChild(vertices);
    auto* mesh = new TiXmlElement("Mesh");
    for (const C3DFace& f : o.faces.faces) {
        auto* x = new TiXmlElement("Face");
        Put(x, "num", FormatInt(f.count));
        // A face holds at most four indices, so the second test keeps the loop inside the array
        // whatever the count says. A triangle gets idx0 to idx2.
        for (int k = 0; k < f.count && k < 4; ++k)
            Put(x, ("idx" + std::to_string(k)).c_str(), FormatInt(f.idx[k]));
        mesh->LinkEndChild(x);
    }
    e->LinkEndChild(mesh);
}

void WriteSceneObject(TiXmlElement* e, const C3DObject& o)
{
    // A type outside 0..7 uses entry 0 instead of reading past the table; it then gets no shape
    // attributes, only the shared ones below.
    const int kind = o.type >= 0 && o.type < 8 ? o.type : 0;
    Put(e, "type", kObjectKindNames[kind]);
    switch (o.type) {
    case k3DCamera:
        WriteCamera(e, o.camera);
        Put(e, "defaultCamera", FormatBool(o.camera.defaultCamera));
        break;
    case k3DBox:
        PutNumber(e, "x", o.box.x);
        PutNumber(e, "y", o.box.y);
        PutNumber(e, "z", o.box.z);
        break;
    case k3DPlane:
        PutNumber(e, "x", o.plane.x);
        PutNumber(e, "z", o.plane.z);
        Put(e, "stage", FormatBool(o.plane.stage));
        break;
    case k3DRoof:
        PutNumber(e, "x", o.roof.x);
        PutNumber(e, "y", o.roof.y);
        PutNumber(e, "z", o.roof.z);
        PutNumber(e, "m", o.roof.m);
        break;
    case k3DStairway:
        PutNumber(e, "x", o.stairway.x);
        PutNumber(e, "y", o.stairway.y);
        PutNumber(e, "z", o.stairway.z);
        Put(e, "n", FormatInt(o.stairway.n));
        break;
    case k3DMesh:
        PutNumber(e, "x", o.mesh.x);
        PutNumber(e, "y", o.mesh.y);
        PutNumber(e, "z", o.mesh.z);
        WriteMesh(e, o);
        break;
    default:
        break;
    }
    // A camera has already stored its own rx, ry and rz under these very names; writing the
    // placement too would overwrite its angles.
    if (o.type != k3DCamera) {
        PutNumber(e, "px", o.px);
        PutNumber(e, "py", o.py);
        PutNumber(e, "pz", o.pz);
        PutNumber(e, "rx", o.rx);
        PutNumber(e, "ry", o.ry);
        PutNumber(e, "rz", o.rz);
        Put(e, "divlong", FormatInt(o.divlong));
        Put(e, "divshort", FormatInt(o.divshort));
    }
    XmlSetAttributeWideRef(e, "name", o.name);
    Put(e, "visible", FormatBool(o.visible));
    // Alpha is masked off to leave six digits, and the reader puts 0xff back: 0xff3366cc is stored
    // as its low 24 bits and returns unchanged.
    Put(e, "color", FormatHex(o.color & 0xffffffu, 6));
    Put(e, "billboard", FormatBool(o.billboard));
}

// The vertices and faces of an "obj" element; false for a mesh that cannot
// be shown: a face naming a vertex outside the list, or vertices without
// extent along an axis (their scale would divide by zero).
bool ReadMesh(const TiXmlElement* e, C3DVertexList& vertices, C3DFaceList& faces)
{
    if (const TiXmlElement* list = e->FirstChildElement("Vertices"))
        for (const TiXmlElement* v = list->FirstChildElement("Vertex"); v; v = v->NextSiblingElement("Vertex"))
            vertices.AddVertex(ReadNumber(v, "x"), ReadNumber(v, "y"), ReadNumber(v, "z"));
    // The last valid index. With 8 vertices it is 7, so indices are held to -1..8: 0 to 7 pass
    // unchanged, 12 becomes 8 and -5 becomes -1.
    const int limit = std::max(vertices.Count() - 1, 0);
    bool sound = true;
    if (const TiXmlElement* list = e->FirstChildElement("Mesh"))
        for (const TiXmlElement* f = list->FirstChildElement("Face"); f; f = f->NextSiblingElement("Face")) {
            // Held to -1..5 so that damaged counts stay distinct from good ones: 70 becomes 5 and
            // text that is no number -1, neither of which passes the test below.
            const int num = ReadInteger(f, "num", -1, 5, -1);
            if (num != 3 && num != 4)
                continue;
            int idx[4] = {};
            for (int k = 0; k < num; ++k) {
                // Held just outside the list, so that an index past it, or
                // one that is no number, is seen as such.
                idx[k] = ReadInteger(f, ("idx" + std::to_string(k)).c_str(), -1, limit + 1, -1);
            }
            C3DFace& face = num == 4 ? faces.AddQuad(idx[0], idx[1], idx[2], idx[3])
                                     : faces.AddTriangle(idx[0], idx[1], idx[2]);
            // One bad face condemns the whole mesh, and later good faces cannot restore it. The
            // vertices must therefore be complete before the first face is read.
            sound = sound && face.IsValidFor(vertices.Count());
        }
    if (vertices.Count() > 0) {
        // Sets flatAxis, where -1 means that no axis is flat. An empty list has no extent to
        // measure and skips the test.
        vertices.ClassifyAxes();
        sound = sound && vertices.flatAxis == -1;
    }
    return sound;
}

} // namespace

void WriteKvxScene3D(TiXmlElement* e, const CMangaVectorObject& o)
{
    Put(e, "type", "3d");
    Put(e, "x", FormatInt(o.box.x));
    Put(e, "y", FormatInt(o.box.y));
    Put(e, "w", FormatInt(o.box.width));
    Put(e, "h", FormatInt(o.box.height));
    Put(e, "culling", FormatBool(o.view3d.culling));
    Put(e, "shadowing", FormatBool(o.view3d.shadowing));

    // A null scene still yields all the children, with zero counters and an empty "Objects".
    const C3DScene* scene = o.scene.get();
    auto* counts = new TiXmlElement("ObjectCount");
    Put(counts, "camera", FormatInt(scene ? scene->cameraCount : 0));
    Put(counts, "box", FormatInt(scene ? scene->boxCount : 0));
    Put(counts, "plane", FormatInt(scene ? scene->planeCount : 0));
    Put(counts, "roof", FormatInt(scene ? scene->roofCount : 0));
    Put(counts, "stairway", FormatInt(scene ? scene->stairwayCount : 0));
    e->LinkEndChild(counts);

    auto* camera = new TiXmlElement("Camera");
    WriteCamera(camera, RecordOf(o.view3d));
    e->LinkEndChild(camera);

    auto* objects = new TiXmlElement("Objects");
    for (int i = 0; scene && i < scene->Count(); ++i) {
        auto* x = new TiXmlElement("Object");
        WriteSceneObject(x, *scene->Get(i));
        objects->LinkEndChild(x);
    }
    e->LinkEndChild(objects);
}

bool ReadKvxScene3D(CMangaVectorObject& o, const TiXmlElement* e, CReadBudget& budget)
{
    // Has to run first: the scene is dereferenced a few lines below.
    o.Make3D(o.name);
    const auto boxValue = [&](const char* name) { return static_cast<int>(std::trunc(ReadNumber(e, name, kMaxBox))); };
    o.box = TRect(boxValue("x"), boxValue("y"), boxValue("w"), boxValue("h"));
    o.view3d.culling = XmlIsTrue(e, "culling");
    o.view3d.shadowing = XmlIsTrue(e, "shadowing");
    C3DScene& scene = *o.scene;

    // The counters are taken from the file, not counted from the objects that load, so they can
    // exceed what the scene holds. The cap of 1 << 30 leaves room to count on within an int.
    if (const TiXmlElement* c = e->FirstChildElement("ObjectCount")) {
        scene.cameraCount = ReadInteger(c, "camera", 0, 1 << 30);
        scene.boxCount = ReadInteger(c, "box", 0, 1 << 30);
        scene.planeCount = ReadInteger(c, "plane", 0, 1 << 30);
        scene.roofCount = ReadInteger(c, "roof", 0, 1 << 30);
        scene.stairwayCount = ReadInteger(c, "stairway", 0, 1 << 30);
    }
    if (const TiXmlElement* c = e->FirstChildElement("Camera"))
        ReadCamera(o.view3d, c);

    bool whole = true;
    const TiXmlElement* list = e->FirstChildElement("Objects");
    for (const TiXmlElement* x = list ? list->FirstChildElement("Object") : nullptr; x;
         x = x->NextSiblingElement("Object")) {
        const std::string type = XmlAttributeString(x, "type");
        C3DVertexList meshVertices;
        C3DFaceList meshFaces;
        if (type == "obj" && !ReadMesh(x, meshVertices, meshFaces)) {
            whole = false;
            continue;
        }
        // Read ahead of AddObject because the price depends on it. A count of 5000 is held to 1000
        // and paid for as 1000 steps; 0 builds nothing and skips the budget.
        const int steps = type == "stairway" ? ReadInteger(x, "n", 0, kMaxSteps) : 0;
        if (steps > 0) {
            // Refused without marking the budget exceeded: the file is not
            // damaged, only more than this read will build.
            const std::int64_t built = StairwayBytes(steps);
            if (built > budget.Left() || !budget.Charge(built)) {
                whole = false;
                continue;
            }
        }
        C3DObject* object = scene.AddObject();
        if (!object)
            continue;
        // Without a colour the object is opaque black.
        const TBpp32 colour = XmlHasText(x, "color") ? (ParseHex(XmlAttributeString(x, "color")) | 0xff000000u)
                                                  : 0xff000000u;
        object->name = XmlAttributeWide(x, "name");
        if (XmlHasText(x, "visible"))
            object->visible = XmlIsTrue(x, "visible");
        if (XmlHasText(x, "billboard"))
            object->billboard = XmlIsTrue(x, "billboard");
        // Leaves the loop early because rx, ry and rz are the camera's own angles here; the
        // placement code below would read them a second time as the object's rotation.
        if (type == "camera") {
            C3DView record;
            ReadCamera(record, x);
            object->SetCamera(record);
            object->camera.defaultCamera = XmlIsTrue(x, "defaultCamera");
            continue;
        }
        // The colour first, so that the built mesh's vertices carry it.
        object->color = colour;
        const double sx = ReadNumber(x, "x");
        const double sy = ReadNumber(x, "y");
        const double sz = ReadNumber(x, "z");
        if (type == "box")
            object->SetBox(sx, sy, sz);
        else if (type == "roof")
            object->SetRoof(sx, sy, sz, ReadNumber(x, "m"));
        else if (type == "stairway")
            object->SetStairway(sx, sy, sz, steps);
        else if (type == "plane_xz") {
            object->SetPlane(sx, sz, 1, 1);
            if (XmlHasText(x, "stage"))
                object->plane.stage = XmlIsTrue(x, "stage");
        } else if (type == "obj")
            object->SetMesh(meshVertices, meshFaces, sx, sy, sz);
        // Reached by every type except a camera, even an unknown one, which keeps its name, colour
        // and place though no shape was set.
        object->px = ReadNumber(x, "px");
        object->py = ReadNumber(x, "py");
        object->pz = ReadNumber(x, "pz");
        object->rx = ReadNumber(x, "rx");
        object->ry = ReadNumber(x, "ry");
        object->rz = ReadNumber(x, "rz");
        object->divlong = ReadInteger(x, "divlong", 0, kMaxDivisions);
        object->divshort = ReadInteger(x, "divshort", 0, kMaxDivisions);
    }
    scene.DeselectCamera();
    // With a damaged mesh second of three objects, the first and third are in the scene, in order,
    // and the result is false.
    return whole;
}

} // namespace vorn
