// The 3D tool window's object list: which object each row shows, where a
// dragged row lands, what a click in the visibility column may change, the
// press a double click swallows, and the rows' descriptions.
#include "ui/panels/object_3d_list_view.h"

#include "engine/scene3d/scene3d.h"
#include "engine/support/held_keys.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace object_3d_list_view_test {

constexpr int kCtrl = 17;

// Objects 0..n-1 named "0", "1", ...; the kinds given, boxes otherwise.
void Fill(vorn::C3DScene& scene, const std::vector<int>& kinds)
{
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        int index = -1;
        vorn::C3DObject* o = scene.AddObject(&index);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(index, static_cast<int>(i));
        o->type = kinds[i];
        o->name = std::to_wstring(i);
    }
}

std::wstring Order(const vorn::C3DScene& scene)
{
    std::wstring names;
    for (int i = 0; i < scene.Count(); ++i)
        names += scene.Get(i)->name;
    return names;
}

std::vector<bool> Visible(const vorn::C3DScene& scene)
{
    std::vector<bool> flags;
    for (int i = 0; i < scene.Count(); ++i)
        flags.push_back(scene.Get(i)->visible);
    return flags;
}

TEST(ObjectListView_Rows, NewestOnTopAndScrolling)
{
    vorn::C3DScene scene;
    Fill(scene, {vorn::k3DBox, vorn::k3DBox, vorn::k3DBox});
    QScrollBar bar(Qt::Vertical);
    vorn::C3DObjectListView view;
    view.SetScene(&scene, nullptr);
    view.Attach(&bar, 0);
    view.Resize(200, 80);
    EXPECT_EQ(bar.maximum(), 40);
    EXPECT_EQ(bar.singleStep(), 40);

    const struct {
        int scroll;
        int y;
        int object;
    } kCases[] = {
        {0, 0, 2},  {0, 39, 2}, {0, 40, 1}, {0, 79, 1}, {0, 80, -1}, // below the view
        {0, -1, -1}, {40, 0, 1}, {40, 40, 0}, {40, 79, 0},
    };
    for (const auto& c : kCases) {
        bar.setValue(c.scroll);
        EXPECT_EQ(view.ObjectAt(c.y), c.object) << "scroll " << c.scroll << " y " << c.y;
    }
}

TEST(ObjectListView_Drag, ObjectsMoveOnlyPastTheMiddleOfTheNextRow)
{
    const struct {
        int pressY;
        int releaseY;
        const wchar_t* order;
        int current;
    } kCases[] = {
        {10, 29, L"0123", 3},  // 19 pixels: a click
        {10, 50, L"0123", 3},  // on the second row's upper half
        {10, 65, L"0132", 2},  // past its middle
        {10, 155, L"3012", 0}, // to the bottom row
        {130, 85, L"1023", 1},  // upward past the middle of the row above
        {130, 105, L"0123", 0}, // not yet past it
        {10, 400, L"0123", 3}, // released below the view
    };
    for (const auto& c : kCases) {
        vorn::C3DScene scene;
        Fill(scene, {vorn::k3DBox, vorn::k3DBox, vorn::k3DBox, vorn::k3DBox});
        vorn::C3DObjectListView view;
        view.SetScene(&scene, nullptr);
        view.Resize(200, 160);
        view.OnPointerPress(60, c.pressY, 1);
        view.OnPointerMove(60, c.releaseY);
        view.OnPointerRelease(60, c.releaseY, 1);
        EXPECT_EQ(Order(scene), c.order) << c.pressY << " -> " << c.releaseY;
        EXPECT_EQ(scene.CurrentIndex(), c.current) << c.pressY << " -> " << c.releaseY;
    }
}

TEST(ObjectListView_Visibility, CamerasStayShownAndCtrlFlipsTheOthersEach)
{
    vorn::C3DScene scene;
    // Top to bottom: box 3, box 2, camera 1, box 0.
    Fill(scene, {vorn::k3DBox, vorn::k3DCamera, vorn::k3DBox, vorn::k3DBox});
    scene.Get(2)->visible = false;
    vorn::C3DObjectListView view;
    view.SetScene(&scene, nullptr);
    view.Resize(200, 160);
    const int current = scene.CurrentIndex();

    view.OnPointerPress(5, 90, 1); // the camera's column
    EXPECT_EQ(Visible(scene), (std::vector<bool>{true, true, false, true}));
    view.OnPointerPress(5, 10, 2); // another button
    EXPECT_EQ(Visible(scene), (std::vector<bool>{true, true, false, true}));
    view.OnPointerPress(5, 10, 1);
    EXPECT_EQ(Visible(scene), (std::vector<bool>{true, true, false, false}));

    vorn::SetKeyHeld(kCtrl);
    view.OnPointerPress(5, 10, 1); // every other non-camera object, each flipped
    vorn::SetKeyReleased(kCtrl);
    EXPECT_EQ(Visible(scene), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(scene.CurrentIndex(), current) << "the column never selects";
}

TEST(ObjectListView_DoubleClick, NameRowsAskForARenameAndSwallowTheNextPress)
{
    vorn::C3DScene scene;
    Fill(scene, {vorn::k3DBox, vorn::k3DBox, vorn::k3DBox});
    vorn::C3DObjectListView view;
    view.SetScene(&scene, nullptr);
    view.Resize(200, 120);

    // Qt's order: press, release, double click, release.
    view.OnPointerPress(60, 50, 1);
    view.OnPointerRelease(60, 50, 1);
    view.OnPointerMove(60, 50);
    EXPECT_EQ(view.OnDoubleClick(), 1);
    view.OnPointerRelease(60, 50, 1);
    EXPECT_EQ(scene.CurrentIndex(), 1);
    view.OnPointerPress(60, 10, 1);
    EXPECT_EQ(scene.CurrentIndex(), 1) << "the press after a double click is swallowed";
    view.OnPointerPress(60, 10, 1);
    EXPECT_EQ(scene.CurrentIndex(), 2);

    // In the visibility column a double click toggles once, like a click.
    view.OnPointerPress(5, 90, 1);
    view.OnPointerRelease(5, 90, 1);
    view.OnPointerMove(5, 90);
    EXPECT_EQ(view.OnDoubleClick(), -1);
    EXPECT_FALSE(scene.Get(0)->visible);
    view.OnPointerPress(5, 90, 1);
    EXPECT_TRUE(scene.Get(0)->visible) << "a later click is not swallowed";
}

TEST(ObjectListView_Describe, KindAndSizes)
{
    vorn::C3DObject camera;
    camera.type = vorn::k3DCamera;
    camera.camera.angle = 45;
    vorn::C3DObject box;
    box.type = vorn::k3DBox;
    box.box = {100, 50.5, 0.126};
    vorn::C3DObject plane;
    plane.type = vorn::k3DPlane;
    plane.plane.x = 300;
    plane.plane.z = 200;
    vorn::C3DObject roof;
    roof.type = vorn::k3DRoof;
    roof.roof = {1, 2, 3, 4};
    vorn::C3DObject stairway;
    stairway.type = vorn::k3DStairway;
    stairway.stairway = {10, 20, 30, 5};
    vorn::C3DObject mesh;
    mesh.type = vorn::k3DMesh;
    mesh.vertices.vertices.resize(1);
    vorn::C3DObject none;

    const struct {
        const vorn::C3DObject* object;
        const wchar_t* text;
    } kCases[] = {
        {&camera, L"Camera [45 deg]"},
        {&box, L"Box [100 x 50.5 x 0.13 cm]"},
        {&plane, L"Plane [300 x 200 cm]"},
        {&roof, L"Roof [1 x 2 x 3 cm]"},
        {&stairway, L"Stairway [10 x 20 x 30 cm]"},
        {&mesh, L"Obj [1 vertices]"},
        {&none, L""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(vorn::Describe3DObject(*c.object), c.text);
}

} // namespace object_3d_list_view_test
