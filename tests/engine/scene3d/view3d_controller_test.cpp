// The viewport controller: step tables, keys, the rotation sliders, camera
// orbit, pan and zoom drags, object moves, picks and the fitted scene image.
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "engine/scene3d/view3d_controller.h"
#include "engine/support/held_keys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace view3d_controller_test {

// Presses, moves, releases and key codes are sent to a viewport controller, and their effect is
// read from the view, the scene's objects, the result codes and the display's pixels. TRig joins
// one scene, one view and one controller, and the tests take a new rig where an earlier gesture
// would disturb the next numbers. A gesture runs through OnPress, OnMove and OnRelease in that
// order; its effect depends on the mode, the tool, the button, the held keys and the current
// object. Step sizes follow the view's distance, so expected results in the key and drag tests
// rest on the step table.
constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 800;
constexpr int kH = 600;

// A scene of the stage and one box in a controller fitted to 800 x 600.
struct TRig {
    // Members are destroyed in reverse order, so the controller goes before the view it points to,
    // and the view before its scene.
    C3DScene scene;
    C3DView view;
    C3DViewController controller{&view};

    TRig()
    {
        // Held keys are kept outside the rig, so a key left held by one test would change the
        // gestures of the next. They are cleared here and again in the destructor.
        ClearHeldKeys();
        scene.BuildDefault();
        view.SetScene(&scene);
        // Resize also draws, as the image test reads pixels right after calling it, so the scene
        // has to be set by now.
        controller.Resize(nullptr, kW, kH);
    }
    ~TRig() { ClearHeldKeys(); }
    C3DObject& Box() { return *scene.Get(1); }
    int Drag(int x0, int y0, int x1, int y1, int button)
    {
        // Only the move's result is returned; on a slider the press may already have turned the
        // object.
        controller.OnPress(nullptr, x0, y0, button);
        const int r = controller.OnMove(nullptr, x1, y1);
        controller.OnRelease();
        return r;
    }
};

TEST(View3DController_Steps, TablesByDistance)
{
    // The three tables change at different distances: from 250 to 450 the zoom and move steps grow
    // while the pan step stays at 1.
    struct TCase {
        double d;
        double zoom;
        double pan;
        double move;
    } cases[] = {
        {5, 1, 0.1, 0.25},   {25, 2, 0.25, 0.25}, {99, 5, 0.5, 0.25}, {250, 10, 1, 0.25}, {450, 15, 1, 1},
        {600, 20, 2, 1},     {799, 20, 2, 1},     {1500, 40, 5, 2},   {2500, 100, 5, 2},  {5000, 100, 5, 5},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ZoomStep(c.d), c.zoom) << c.d;
        EXPECT_EQ(PanStep(c.d), c.pan) << c.d;
        EXPECT_EQ(MoveStep(c.d), c.move) << c.d;
    }
}

TEST(View3DController_Keys, ZoomKeysAndRotationSteps)
{
    // A key changes the distance by one ZoomStep, taken at the starting distance: 600 - 20 = 580,
    // 450 - 15 = 435 and 25 - 2 = 23.
    struct TZoom {
        double from;
        int key;
        double to;
    } zooms[] = {{600, 33, 580}, {450, 33, 435}, {25, 33, 23}, {600, 107, 580}, {600, 187, 580},
                 {600, 34, 620}, {600, 109, 620}, {600, 189, 620}};
    for (const TZoom& z : zooms) {
        TRig rig;
        rig.view.distance = z.from;
        EXPECT_TRUE(rig.controller.OnKey(nullptr, z.key));
        EXPECT_DOUBLE_EQ(rig.view.distance, z.to) << "key " << z.key << " at " << z.from;
    }

    // A key goes to the next multiple of 15 degrees in its direction, not 15 degrees on: 20 goes
    // up to 30 and down to 15. An angle already on a multiple moves a full step, as 30 to 45.
    struct TTurn {
        double fromDeg;
        int key;
        double toDeg;
    } turns[] = {{20, 38, 30}, {20, 40, 15}, {-20, 38, -15}, {-20, 40, -30}, {30, 38, 45}, {0, 40, -15}};
    for (const TTurn& t : turns) {
        TRig rig;
        rig.controller.toolMode = k3DToolRotate;
        rig.Box().rx = t.fromDeg * kPi / 180;
        rig.Box().ry = 0.4;
        EXPECT_TRUE(rig.controller.OnKey(nullptr, t.key));
        EXPECT_NEAR(rig.Box().rx * 180 / kPi, t.toDeg, 1e-9) << t.fromDeg << " key " << t.key;
        // 0.4 radians is about 22.9 degrees, and the fraction is cut off, not rounded.
        EXPECT_NEAR(rig.Box().ry * 180 / kPi, 22, 1e-9) << "the other angle keeps its whole degrees";
    }
    TRig rig;
    rig.Box().ry = 0.0;
    EXPECT_FALSE(rig.controller.OnKey(nullptr, 39)) << "arrows turn only in the rotate tool";
    EXPECT_EQ(rig.Box().ry, 0.0);
    rig.controller.toolMode = k3DToolRotate;
    EXPECT_TRUE(rig.controller.OnKey(nullptr, 39));
    EXPECT_NEAR(rig.Box().ry, kPi / 12, 1e-12);
    EXPECT_FALSE(rig.controller.OnKey(nullptr, 65)) << "other keys do nothing";
}

TEST(View3DController_Sliders, PressTurnsAndRightClickResets)
{
    TRig rig;
    rig.controller.toolMode = k3DToolRotate;
    const TRect yaw = rig.controller.YawSlider();
    // The slider's middle lies 90 pixels in and stands for angle 0. One pixel is worth two
    // degrees, so 45 pixels give 90. Yaw grows to the left, while the roll slider below grows to
    // the right.
    const int centre = yaw.x + 90;
    rig.controller.OnPress(nullptr, centre + 45, yaw.y + 5, 1);
    EXPECT_NEAR(rig.Box().ry, -kPi / 2, 1e-12) << "a press takes effect at once";
    EXPECT_TRUE(rig.controller.modified);
    // The red indicator moved 45 pixels right of the centre.
    EXPECT_EQ(rig.controller.display.GetPixel(centre + 45, yaw.y + 10) & 0xffffffu, 0xff0000u);
    // The drag keeps hold of its slider after the pointer has left it. The position is held to the
    // left end, 90 pixels from the middle, which is 180 degrees.
    EXPECT_EQ(rig.controller.OnMove(nullptr, yaw.x - 500, yaw.y + 5), k3DTurnedObject);
    EXPECT_NEAR(rig.Box().ry, kPi, 1e-12) << "clamped at the end";
    rig.controller.OnRelease();
    rig.controller.OnPress(nullptr, centre + 45, yaw.y + 5, 2);
    rig.controller.OnRelease();
    EXPECT_EQ(rig.Box().ry, 0.0);

    const TRect pitch = rig.controller.PitchSlider();
    EXPECT_EQ(rig.Drag(pitch.x + 5, pitch.y + 90, pitch.x + 5, pitch.y + 135, 1), k3DTurnedObject);
    EXPECT_NEAR(rig.Box().rx, kPi / 2, 1e-12);
    const TRect roll = rig.controller.RollSlider();
    EXPECT_EQ(rig.Drag(roll.x + 90, roll.y + 5, roll.x + 45, roll.y + 5, 1), k3DTurnedObject);
    EXPECT_NEAR(rig.Box().rz, -kPi / 2, 1e-12);

    rig.Box().billboard = true;
    // The flag is set directly on the object, so the controller is asked to draw again before the
    // slider's pixels are read.
    rig.controller.Render(nullptr);
    EXPECT_EQ(rig.Drag(centre, yaw.y + 5, centre + 20, yaw.y + 5, 1), k3DNotAllowed);
    EXPECT_NE(rig.controller.display.GetPixel(yaw.x + 3, yaw.y + 10), 0xffffffffu) << "a billboard's yaw is dimmed";

    rig.scene.SelectOnly(0);
    EXPECT_EQ(rig.Drag(pitch.x + 5, pitch.y + 90, pitch.x + 5, pitch.y + 100, 1), k3DNotAllowed)
        << "the stage cannot turn";
    EXPECT_EQ(rig.scene.Get(0)->rx, 0.0);
}

TEST(View3DController_Drags, CameraOrbitPanAndZoom)
{
    TRig rig;
    rig.controller.cameraMode = true;
    const double ry = rig.view.ry;
    // 100 pixels at 0.01 radian each turn the yaw by 1.0, and a drag to the right makes it
    // smaller.
    rig.Drag(100, 100, 200, 100, 1);
    EXPECT_NEAR(rig.view.ry, ry - 1.0, 1e-12);
    EXPECT_TRUE(rig.controller.modified);

    TRig pan;
    pan.controller.cameraMode = true;
    // Button 2 pans by one PanStep for each pixel: 10 pixels times 2 at distance 600 is 20.
    pan.Drag(100, 100, 110, 100, 2);
    EXPECT_NEAR(pan.view.ax, -20.0, 1e-9) << "20 along the camera's left";
    EXPECT_NEAR(pan.view.ay, 0.0, 1e-9);

    struct TZoom {
        double from;
        int dy;
        double to;
    } zooms[] = {{600, 1, 590}, {5, 1, 4.5}, {600, -1, 610}, {600, 0, 600}};
    for (const TZoom& z : zooms) {
        TRig zoom;
        // The keys are set after the rig is built because its constructor clears them.
        SetKeyHeld(32);
        SetKeyHeld(17);
        zoom.view.distance = z.from;
        // One pixel counts for half a ZoomStep: 600 - 20 / 2 = 590 and 5 - 1 / 2 = 4.5.
        zoom.Drag(300, 300, 300, 300 + z.dy, 1);
        EXPECT_DOUBLE_EQ(zoom.view.distance, z.to) << z.from << " by " << z.dy;
    }
}

TEST(View3DController_Drags, MoveToolMovesOnlyMovableObjects)
{
    struct TCase {
        double distance;
        int dx;
        int dy;
        int button;
        double px;
        double py;
        double pz;
    } cases[] = {
        {600, 10, 0, 1, 10, 0, 0},   {250, 10, 0, 1, 2.5, 0, 0}, {600, 0, -10, 1, 0, 0, 10},
        {600, 0, -10, 2, 0, 10, 0},  {600, 5, 5, 3, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TRig rig;
        rig.controller.toolMode = k3DToolMove;
        rig.view.distance = c.distance;
        // Without yaw, a drag to the right is world +x and an upward drag with button 1 is +z;
        // button 2 turns the upward drag into height. Each pixel is worth one MoveStep, so 10
        // pixels give 10 at distance 600 and 2.5 at 250.
        rig.view.ry = 0;
        const int r = rig.Drag(400, 300, 400 + c.dx, 300 + c.dy, c.button);
        EXPECT_EQ(r, c.button == 3 ? k3DMovedNothing : k3DMovedObject) << c.dx << "," << c.dy;
        EXPECT_NEAR(rig.Box().px, c.px, 1e-12);
        EXPECT_NEAR(rig.Box().py, c.py, 1e-12);
        EXPECT_NEAR(rig.Box().pz, c.pz, 1e-12);
        EXPECT_TRUE(rig.controller.modified);
    }
    TRig turned;
    turned.controller.toolMode = k3DToolMove;
    turned.view.ry = kPi / 2;
    turned.Drag(400, 300, 410, 300, 1);
    EXPECT_NEAR(turned.Box().px, 0, 1e-9);
    EXPECT_NEAR(turned.Box().pz, 10, 1e-9) << "right of a camera turned a quarter";

    TRig stage;
    stage.controller.toolMode = k3DToolMove;
    stage.scene.SelectOnly(0);
    // The stage is refused with k3DNotAllowed, while the camera object below only reports that
    // nothing moved; neither sets the modified flag.
    EXPECT_EQ(stage.Drag(400, 300, 420, 300, 1), k3DNotAllowed);
    EXPECT_EQ(stage.scene.Get(0)->px, 0.0);
    EXPECT_FALSE(stage.controller.modified);

    TRig camera;
    camera.controller.toolMode = k3DToolMove;
    C3DObject* cam = camera.scene.AddObject();
    // AddObject has made the new object current, so the drag that follows is aimed at the camera.
    cam->SetCamera(camera.view);
    EXPECT_EQ(camera.Drag(400, 300, 420, 300, 1), k3DMovedNothing);
    EXPECT_FALSE(camera.controller.modified);
}

TEST(View3DController_Pick, ClicksSelectOnlyWithPlainInput)
{
    TRig rig;
    rig.scene.SelectOnly(1);
    rig.controller.OnPress(nullptr, 3, 3, 1);
    rig.controller.OnRelease();
    EXPECT_EQ(rig.scene.CurrentIndex(), 0) << "empty space picks the stage";

    // The box's top centre, through the fitted and centred scene image.
    const TRect scene = rig.controller.SceneRect();
    // Project answers in the viewport's pixels. The viewport therefore gets the scene image's size
    // with its corner at 0, 0, and the image's place in the display is added afterwards.
    rig.view.SetViewport(TRect(0, 0, scene.width, scene.height));
    TMatrix4 v;
    rig.view.GetViewMatrix(v);
    TVector3 c;
    v.TransformPoint(TVector3(0, 100, 0), c);
    double x = 0;
    double y = 0;
    rig.view.Project(c, x, y);
    const int px = static_cast<int>(x) + scene.x;
    const int py = static_cast<int>(y) + scene.y + 3;
    SetKeyHeld(18);
    rig.controller.OnPress(nullptr, px, py, 1);
    rig.controller.OnRelease();
    EXPECT_EQ(rig.scene.CurrentIndex(), 0) << "Alt held: nothing is picked";
    ClearHeldKeys();
    rig.controller.OnPress(nullptr, px, py, 1);
    rig.controller.OnRelease();
    EXPECT_EQ(rig.scene.CurrentIndex(), 1);
}

TEST(View3DController_Image, SceneIsFittedAndCentred)
{
    TRig rig;
    rig.controller.Resize(nullptr, 1000, 500);
    const TRect scene = rig.controller.SceneRect();
    // A height of 500 allows 500 * 4 / 3 = 666 whole pixels of width, which leaves (1000 - 666) /
    // 2 = 167 on each side.
    EXPECT_EQ(scene.width, 666);
    EXPECT_EQ(scene.height, 500);
    EXPECT_EQ(scene.x, 167);
    // Columns 0 and 4 both lie in the left margin, outside the scene image, where the background
    // has two greys.
    EXPECT_EQ(rig.controller.display.GetPixel(0, 0) & 0xffffffu, 0xd0d0d0u);
    EXPECT_EQ(rig.controller.display.GetPixel(4, 0) & 0xffffffu, 0xe8e8e8u);

    // Without a current object nothing is drawn over the old images.
    rig.controller.display.SetPixel(500, 250, 0xff123456u);
    rig.scene.Clear();
    rig.controller.Render(nullptr);
    EXPECT_EQ(rig.controller.display.GetPixel(500, 250) & 0xffffffu, 0x123456u);
    EXPECT_EQ(rig.controller.OnMove(nullptr, 1, 1), k3DMovedNothing);
    // Key 33 zooms in the key test above, but without a current object it is not taken.
    EXPECT_FALSE(rig.controller.OnKey(nullptr, 33));
}

} // namespace view3d_controller_test
} // namespace vorn
