// The scene model: objects, their placement on the ground, and the scene's
// table with its current object, selection, default camera and counters.
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace scene3d_test {

// The tests build small scenes, run one operation on the scene's table or on a single object, and
// read the result back through its fields. Fill names each object by its position when added, so
// the list that Names returns afterwards shows which objects were moved, copied or removed. The
// table tests compare that list with the current index, the number of selected objects and the
// default camera, which have to stay in step after an insert, a delete or a copy. The object tests
// check derived values such as heights, scales and vertex counts.
constexpr double kPi = 3.14159265358979323846;

// A scene of the given kinds in order, named by their index ("o0", "o1" ...).
void Fill(C3DScene& scene, const std::vector<int>& kinds)
{
    // The adders return null when the table is full and the result is used here unchecked, so
    // kinds must fit in the room the scene has left.
    C3DView view;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        C3DObject* o = nullptr;
        switch (kinds[i]) {
        case k3DCamera:
            o = scene.AddObject();
            o->SetCamera(view);
            break;
        case k3DPlane:
            o = scene.AddPlane(0xff0000ffu);
            break;
        default:
            o = scene.AddBox(0xff00ff00u);
            break;
        }
        // This replaces whatever name the adder gave, so an object keeps its starting index as a
        // label when its place in the table changes.
        o->name = L"o" + std::to_wstring(i);
    }
}

std::vector<std::wstring> Names(const C3DScene& scene)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < scene.Count(); ++i)
        out.push_back(scene.Get(i)->name);
    return out;
}

int SelectedCount(const C3DScene& scene)
{
    return scene.objects.SelectedCount();
}

TEST(Scene3D_Object, AddersPlaceObjectsOnTheGround)
{
    C3DScene scene;
    C3DObject* box = scene.AddBox(0x00123456u);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->color, 0xff123456u) << "a transparent colour becomes opaque";
    EXPECT_EQ(box->py, 0.0);
    EXPECT_EQ(box->vertices.Count(), 8);

    // A box turned upside down hangs below its origin until grounded.
    box->rx = kPi;
    // Half a turn about x sends the box's heights from 0 to 100 down to 0 to -100, so py must be
    // 100 to bring the lowest vertex to 0. The second call gives 125 and not 225: the height is
    // set from the vertices, not added to the old py.
    box->PlaceOnGround(0);
    EXPECT_NEAR(box->py, 100.0, 1e-9);
    box->PlaceOnGround(25);
    EXPECT_NEAR(box->py, 125.0, 1e-9);

    // The pointers are taken first and read after the later adds, so the table has to leave its
    // objects at the same address while it grows.
    struct TCase {
        const char* name;
        C3DObject* object;
        int kind;
        int vertices;
        int faces;
    } cases[] = {
        {"plane", scene.AddPlane(0xff000000u), k3DPlane, 4, 1},
        {"roof", scene.AddRoof(0xff000000u), k3DRoof, 6, 5},
        {"stairway", scene.AddStairway(0xff000000u), k3DStairway, 40, 10},
    };
    for (const TCase& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.name;
        EXPECT_EQ(c.object->type, c.kind) << c.name;
        EXPECT_EQ(c.object->vertices.Count(), c.vertices) << c.name;
        EXPECT_EQ(c.object->faces.Count(), c.faces) << c.name;
        EXPECT_NEAR(c.object->py, 0.0, 1e-12) << c.name;
    }
}

TEST(Scene3D_Object, MeshScaleAndCopies)
{
    C3DVertexList v;
    v.AddVertex(-1, 0, -2);
    v.AddVertex(1, 4, 2);
    v.AddVertex(0, 2, 0);
    C3DFaceList f;
    f.AddTriangle(0, 1, 2);
    C3DObject mesh;
    // The vertices extend 2, 4 and 4 along the axes, so the scales are 10 / 2 = 5, 20 / 4 = 5 and
    // 40 / 4 = 10.
    mesh.SetMesh(v, f, 10, 20, 40);
    EXPECT_EQ(mesh.type, k3DMesh);
    EXPECT_DOUBLE_EQ(mesh.mesh.sx, 5);
    EXPECT_DOUBLE_EQ(mesh.mesh.sy, 5);
    EXPECT_DOUBLE_EQ(mesh.mesh.sz, 10);

    C3DVertexList flat;
    flat.AddVertex(0, 0, 0);
    flat.AddVertex(2, 0, 2);
    flat.AddVertex(1, 0, 3);
    C3DObject sheet;
    sheet.SetMesh(flat, f, 10, 10, 10);
    EXPECT_DOUBLE_EQ(sheet.mesh.sy, 1.0) << "no extent along y keeps a finite scale";

    C3DObject copy;
    copy.CopyFrom(&mesh);
    EXPECT_EQ(copy.vertices.Count(), 3);
    EXPECT_EQ(copy.faces.Count(), 1);
    EXPECT_DOUBLE_EQ(copy.mesh.sz, 10);
    // Null leaves an object as it was, whereas the scene's CopyFrom, tested further down, empties
    // the scene.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.type, k3DMesh);

    C3DObject box;
    box.SetBox(10, 20, 30);
    box.name = L"B";
    box.divlong = 7;
    C3DObject boxCopy;
    boxCopy.CopyFrom(&box);
    EXPECT_EQ(boxCopy.name, L"B");
    EXPECT_EQ(boxCopy.divlong, 7);
    EXPECT_EQ(boxCopy.vertices.Count(), 8) << "the mesh is rebuilt from the parameters";
}

TEST(Scene3D_Table, FullSceneRefusesEveryAdd)
{
    C3DScene scene;
    for (int i = 0; i < k3DMaxObjects; ++i)
        ASSERT_NE(scene.AddObject(), nullptr) << i;
    EXPECT_EQ(scene.AddObject(), nullptr);
    EXPECT_EQ(scene.AddBox(0), nullptr);
    EXPECT_EQ(scene.AddPlane(0), nullptr);
    EXPECT_EQ(scene.AddRoof(0), nullptr);
    EXPECT_EQ(scene.AddStairway(0), nullptr);
    EXPECT_EQ(scene.DuplicateCurrent(), nullptr);
    EXPECT_EQ(scene.Count(), k3DMaxObjects);
    // A successful add makes its object current, so the last index is current here, and the
    // refused calls above must not have moved it.
    EXPECT_EQ(scene.CurrentIndex(), k3DMaxObjects - 1);
}

TEST(Scene3D_Table, DuplicateInsertsAfterTheCurrentObject)
{
    C3DScene scene;
    Fill(scene, {2, 2, 2, 2, 2});
    scene.SelectOnly(2);
    int index = -1;
    ASSERT_NE(scene.DuplicateCurrent(&index), nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(scene.CurrentIndex(), 3);
    EXPECT_EQ(SelectedCount(scene), 1);
    EXPECT_TRUE(scene.objects.IsSelected(3));
    // o2 stands twice because the copy takes the name along, and o3 and o4 move up one place.
    const std::vector<std::wstring> want = {L"o0", L"o1", L"o2", L"o2", L"o3", L"o4"};
    EXPECT_EQ(Names(scene), want);

    C3DScene empty;
    ASSERT_NE(empty.DuplicateCurrent(&index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(empty.Get(0)->type, k3DNone) << "nothing to copy";
}

TEST(Scene3D_Table, DeletingTheDefaultCameraPassesTheRole)
{
    C3DScene scene;
    Fill(scene, {3, 1, 2, 1});
    // The cameras stand at indexes 1 and 3. Once object 1 is gone, o3 has moved down to index 2
    // and takes over the role there.
    scene.SetDefaultCamera(1);
    EXPECT_EQ(scene.FindDefaultCamera(), 1);
    scene.SelectOnly(1);
    scene.DeleteCurrent();
    EXPECT_EQ(Names(scene), (std::vector<std::wstring>{L"o0", L"o2", L"o3"}));
    EXPECT_EQ(scene.FindDefaultCamera(), 2) << "the remaining camera";
    EXPECT_EQ(SelectedCount(scene), 1);
    EXPECT_EQ(scene.CurrentIndex(), 1) << "the next object takes the place";

    // Deleting the last object steps back; an empty scene stays empty.
    scene.SelectOnly(2);
    scene.DeleteCurrent();
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_EQ(scene.FindDefaultCamera(), -1);
    scene.DeleteCurrent();
    scene.DeleteCurrent();
    EXPECT_EQ(scene.Count(), 0);
    scene.DeleteCurrent();
    EXPECT_EQ(scene.Count(), 0);
}

TEST(Scene3D_Table, CopyKeepsOrderCountersAndCurrent)
{
    C3DScene source;
    Fill(source, {3, 2, 1});
    source.boxCount = 4;
    source.cameraCount = 2;
    source.objects.SetSelected(0, true);
    source.SelectOnly(2);
    // The target starts with an object of its own, so CopyFrom has to replace the contents;
    // appending would give four names.
    C3DScene copy;
    Fill(copy, {2});
    copy.CopyFrom(&source);
    EXPECT_EQ(Names(copy), Names(source));
    EXPECT_EQ(copy.boxCount, 4);
    EXPECT_EQ(copy.cameraCount, 2);
    EXPECT_EQ(copy.CurrentIndex(), 2) << "a camera stays current in a copy";
    EXPECT_EQ(SelectedCount(copy), 1);
    copy.DeselectCamera();
    EXPECT_EQ(copy.CurrentIndex(), 0);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.boxCount, 0);
}

TEST(Scene3D_Table, DefaultSceneOfANewLayer)
{
    C3DScene scene;
    scene.BuildDefault();
    ASSERT_EQ(scene.Count(), 2);
    const C3DObject& stage = *scene.Get(0);
    EXPECT_TRUE(stage.IsStage());
    EXPECT_EQ(stage.name, L"Stage");
    // 364 / 4 and 273 / 3 are both 91, so the default divisions cut the stage into squares.
    EXPECT_DOUBLE_EQ(stage.plane.x, 364);
    EXPECT_DOUBLE_EQ(stage.plane.z, 273);
    EXPECT_EQ(stage.color, 0xffd0d0d0u);
    EXPECT_EQ(stage.divlong, 4);
    EXPECT_EQ(stage.divshort, 3);
    const C3DObject& box = *scene.Get(1);
    EXPECT_EQ(box.name, L"Box1");
    EXPECT_EQ(box.type, k3DBox);
    EXPECT_EQ(box.color, 0xff40ff40u);
    EXPECT_EQ(scene.CountKind(k3DCamera), 0);
    EXPECT_EQ(scene.FindStage(), 0);
    EXPECT_EQ(scene.CurrentIndex(), 1);
}

} // namespace scene3d_test
} // namespace vorn
