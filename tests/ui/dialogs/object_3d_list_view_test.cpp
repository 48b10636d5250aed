// The 3D tool window's object list: which object each row shows, where a
// dragged row lands, what a click in the visibility column may change, the
// press a double click swallows, the rows' descriptions, and the rows'
// pixels: highlights, dots, chips, texts and the drag preview.
#include "ui/dialogs/object_3d_list_view.h"

#include "engine/scene3d/scene3d.h"
#include "engine/image/image32.h"
#include "engine/support/held_keys.h"
#include "engine/support/interface_style.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace object_3d_list_view_test {

// The key number passed to SetKeyHeld and SetKeyReleased when a test plays a held Ctrl key. A test
// that holds it must let go again, or the state carries over into whatever runs next.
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

// Joins the names from the lowest index up, which is the bottom row first. "0132" therefore means
// that object 2 now lies in the top row and object 3 in the row below it.
std::wstring Order(const vorn::C3DScene& scene)
{
    std::wstring names;
    for (int i = 0; i < scene.Count(); ++i)
        names += scene.Get(i)->name;
    return names;
}

// Flags by object index, so the first entry belongs to the bottom row and the last one to the top
// row.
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
    // Three rows of 40 pixels make 120; a view 80 high leaves 40 to scroll, and one step of the
    // bar is one row.
    EXPECT_EQ(bar.maximum(), 40);
    EXPECT_EQ(bar.singleStep(), 40);

    // The object is the count minus 1 minus the row, and the row is (y + scroll) / 40. At scroll
    // 40 and y 40 that is row 2, hence object 0. A y outside the view's height gives -1, even
    // where more rows would follow.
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
    // Rows lie at y 0, 40, 80 and 120 and hold objects 3 to 0. A drag from 10 to 65 passes the
    // second row's middle at 60 and trades places with object 2; upward from 130, the row at 80
    // has to be passed beyond its middle at 100.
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
        // A fresh scene for each case, since a drop reorders the objects. The view is given the
        // scene's address, so the scene is declared first and outlives it.
        vorn::C3DScene scene;
        Fill(scene, {vorn::k3DBox, vorn::k3DBox, vorn::k3DBox, vorn::k3DBox});
        vorn::C3DObjectListView view;
        view.SetScene(&scene, nullptr);
        view.Resize(200, 160);
        view.OnPointerPress(60, c.pressY, 1);
        view.OnPointerMove(60, c.releaseY);
        view.OnPointerRelease(60, c.releaseY, 1);
        EXPECT_EQ(Order(scene), c.order) << c.pressY << " -> " << c.releaseY;
        // The press selects the row and the selection travels with the object: dropped on the
        // bottom row, object 3 becomes index 0 and is still the current one.
        EXPECT_EQ(scene.CurrentIndex(), c.current) << c.pressY << " -> " << c.releaseY;
    }
}

TEST(ObjectListView_Visibility, CamerasStayShownAndCtrlFlipsTheOthersEach)
{
    vorn::C3DScene scene;
    // Top to bottom: box 3, box 2, camera 1, box 0.
    Fill(scene, {vorn::k3DBox, vorn::k3DCamera, vorn::k3DBox, vorn::k3DBox});
    // One box starts hidden so that the Ctrl click further down has to turn one object on and
    // another off; a click that set all of them alike would fail.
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
    // y 10 is the top row, object 3, which alone changes from shown to hidden.
    EXPECT_EQ(Visible(scene), (std::vector<bool>{true, true, false, false}));

    vorn::SetKeyHeld(kCtrl);
    // The clicked object 3 keeps its hidden state and camera 1 stays shown, while box 0 goes from
    // shown to hidden and box 2 from hidden to shown.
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
    // OnDoubleClick takes no position, so the pointer is first left on the row it is meant for: y
    // 50 is the second row, object 1.
    view.OnPointerMove(60, 50);
    EXPECT_EQ(view.OnDoubleClick(), 1);
    view.OnPointerRelease(60, 50, 1);
    EXPECT_EQ(scene.CurrentIndex(), 1);
    // y 10 would select object 2. This press is used up without effect, and the same press
    // repeated below does select it, so exactly one is swallowed.
    view.OnPointerPress(60, 10, 1);
    EXPECT_EQ(scene.CurrentIndex(), 1) << "the press after a double click is swallowed";
    view.OnPointerPress(60, 10, 1);
    EXPECT_EQ(scene.CurrentIndex(), 2);

    // In the visibility column a double click toggles once, like a click.
    view.OnPointerPress(5, 90, 1);
    view.OnPointerRelease(5, 90, 1);
    view.OnPointerMove(5, 90);
    // -1 means that no object is to be renamed. The press before has already hidden object 0, so
    // the double click itself must not toggle it back.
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
    // The sizes are written with at most two decimals and no trailing zeros: 100 stays "100", 50.5
    // stays "50.5" and 0.126 is rounded to "0.13".
    box.box = {100, 50.5, 0.126};
    vorn::C3DObject plane;
    plane.type = vorn::k3DPlane;
    plane.plane.x = 300;
    plane.plane.z = 200;
    vorn::C3DObject roof;
    roof.type = vorn::k3DRoof;
    // Only the first three values appear in the text; the fourth is left out, as it is for the
    // stairway.
    roof.roof = {1, 2, 3, 4};
    vorn::C3DObject stairway;
    stairway.type = vorn::k3DStairway;
    stairway.stairway = {10, 20, 30, 5};
    vorn::C3DObject mesh;
    mesh.type = vorn::k3DMesh;
    mesh.vertices.vertices.resize(1);
    // An object whose type was never set is described by an empty text.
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

// --- Drawing ------------------------------------------------------------------------------------

std::uint32_t Channel(vorn::TBpp32 c, int shift)
{
    return (c >> shift) & 0xffu;
}

// ground + (colour - ground) x opacity / 255 per colour channel, within the
// rounding of 8-bit arithmetic.
vorn::TBpp32 Blend(vorn::TBpp32 ground, vorn::TBpp32 colour, int opacity)
{
    vorn::TBpp32 out = 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const int g = static_cast<int>(Channel(ground, shift));
        const int c = static_cast<int>(Channel(colour, shift));
        out |= static_cast<vorn::TBpp32>(g + (c - g) * opacity / 255) << shift;
    }
    return out;
}

::testing::AssertionResult Near(vorn::TBpp32 actual, vorn::TBpp32 expected)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(Channel(actual, shift)) - static_cast<int>(Channel(expected, shift))) > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    return ::testing::AssertionSuccess();
}

constexpr vorn::TBpp32 kWhite = 0xffffffffu;
constexpr vorn::TBpp32 kBlack = 0xff000000u;
constexpr vorn::TBpp32 kGround = 0xff808080u;
constexpr vorn::TBpp32 kRed = 0xffff0000u;
// The backgrounds of the current and the hovered row: the list's highlight colour over white at
// opacity 128 and 24. Both are computed once, before the tests run.
const vorn::TBpp32 kCurrent = Blend(kWhite, vorn::ListHighlightColor(), 128);
const vorn::TBpp32 kHovered = Blend(kWhite, vorn::ListHighlightColor(), 24);

// Pixels darker than mid grey in the rectangle.
int DarkPixels(const vorn::CImage32& image, int x0, int y0, int x1, int y1)
{
    int dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            dark += Channel(image.GetPixel(x, y), 8) < 128 ? 1 : 0;
    return dark;
}

struct Probe {
    const char* what;
    int x;
    int y;
    vorn::TBpp32 colour;
};

void ExpectProbes(const vorn::CImage32& image, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(image.GetPixel(p.x, p.y), p.colour)) << p.what << " at " << p.x << "," << p.y;
}

// Top to bottom at y 0, 40, 80: a hidden box, the active camera, a shown
// plane in red (the current object); below them the ground.
class ObjectListPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::ClearHeldKeys();
        Fill(scene, {vorn::k3DPlane, vorn::k3DCamera, vorn::k3DBox});
        scene.Get(0)->color = kRed;
        scene.Get(1)->camera.defaultCamera = true;
        scene.Get(2)->visible = false;
        // Makes the bottom row the current one, so the current row's highlight and the hover on
        // the top row can be probed separately.
        scene.SelectOnly(0);
        view.SetScene(&scene, nullptr);
        // Three rows fill 120 of the 160 pixels; the remaining 40 show the ground.
        view.Resize(kWidth, 160);
    }
    void TearDown() override { vorn::ClearHeldKeys(); }

    // Paints anew on every call, so that changes made to the scene or the pointer since the last
    // call show up in the image.
    const vorn::CImage32& paint()
    {
        view.Paint(nullptr);
        return view.Image();
    }

    static constexpr int kWidth = 200;
    vorn::C3DScene scene;
    vorn::C3DObjectListView view;
};

TEST_F(ObjectListPaintTest, RowsColumnDotsAndChips)
{
    // A shown object's dot is built in two layers: the ring is black at 64 over white, 191 per
    // channel, and the centre is white at 96 over that ring, 191 + 64 * 96 / 255 = 215.
    const vorn::TBpp32 ring = Blend(kWhite, kBlack, 64);
    const vorn::TBpp32 centre = Blend(ring, kWhite, 96);
    // The camera's dot has the same two layers at a quarter of the opacities, 16 and 24. Its ring
    // comes to 239, far enough from white for Near to tell it from a missing dot.
    const vorn::TBpp32 cameraRing = Blend(kWhite, kBlack, 16);
    const vorn::TBpp32 cameraCentre = Blend(cameraRing, kWhite, 24);
    const vorn::CImage32& image = paint();
    ExpectProbes(image, {
        {"ground below the rows", 100, 140, kGround},
        {"row frame, top", 100, 0, kBlack},
        {"row frame, bottom", 100, 79, kBlack},
        {"row frame, right", kWidth - 1, 60, kBlack},
        {"row frame, left", 0, 60, kBlack},
        {"visibility column's right edge at 128", 19, 60, Blend(kWhite, kBlack, 128)},
        {"a plain row", 170, 2, kWhite},
        {"the current row right of the column", 170, 82, kCurrent},
        {"the current row's column stays white", 5, 82, kWhite},
        {"shown object: dot centre", 10, 100, centre},
        {"shown object: dark ring", 13, 100, ring},
        {"camera: faint centre", 10, 60, cameraCentre},
        {"camera: faint ring", 13, 60, cameraRing},
        {"hidden object: no dot", 10, 20, kWhite},
        {"plane's chip frame", kWidth - 16, 80 + 24, kGround},
        {"plane's chip", kWidth - 10, 80 + 30, kRed},
        {"box's chip in its default colour", kWidth - 10, 30, scene.Get(2)->color},
        {"no chip for a camera", kWidth - 10, 70, kWhite},
    });
}

TEST_F(ObjectListPaintTest, PointerHighlightsTheRowOrTheBoxesAClickWouldToggle)
{
    // Red stays at 255 while green and blue fall to 243, a difference from plain white well beyond
    // the tolerance of 2.
    const vorn::TBpp32 tinted = Blend(kWhite, kRed, 12);
    const struct {
        const char* what;
        int x;
        bool ctrl;
        // Aggregate initialisation keeps the arrays behind these lists alive as long as kCases
        // itself, so they may be read in the loop.
        std::initializer_list<Probe> probes;
    } kCases[] = {
        {"over a name", 100, false,
         {{"the hovered row", 170, 2, kHovered}, {"its column", 5, 2, kWhite}, {"another row", 170, 42, kWhite}}},
        {"over a visibility box", 5, false,
         {{"no row highlight", 170, 2, kWhite},
          {"its box tinted", 5, 2, tinted},
          {"other boxes not", 5, 42, kWhite},
          {"nor the current row's", 5, 82, kWhite}}},
        {"over a visibility box with Ctrl", 5, true,
         {{"its box not tinted", 5, 2, kWhite},
          {"every other box", 5, 42, tinted},
          {"also the current row's", 5, 82, tinted}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.ctrl)
            vorn::SetKeyHeld(kCtrl);
        // y 20 lies in the top row, the hidden box. Ctrl stays held until after the painting; with
        // it, both other rows' boxes are tinted, the camera's at y 42 included.
        view.OnPointerMove(c.x, 20);
        ExpectProbes(paint(), c.probes);
        vorn::ClearHeldKeys();
    }
}

TEST_F(ObjectListPaintTest, DescriptionAndNameLinesTheCurrentNameInBold)
{
    // The asterisk marks the default camera in both lines and goes away with the flag. Comparing
    // eight characters leaves out the angle.
    EXPECT_EQ(vorn::ObjectRowTexts(*scene.Get(1)).description.substr(0, 8), L"*Camera ");
    EXPECT_EQ(vorn::ObjectRowTexts(*scene.Get(1)).name, L"*1");
    scene.Get(1)->camera.defaultCamera = false;
    EXPECT_EQ(vorn::ObjectRowTexts(*scene.Get(1)).name, L"1");
    EXPECT_EQ(vorn::ObjectRowTexts(*scene.Get(0)).description, L"Plane [0 x 0 cm]");

    // Two objects of one kind and name: only the current one is bold.
    scene.Get(2)->visible = true;
    // With the same kind and name, and no sizes set, both rows draw the same two texts, so any
    // surplus of dark pixels comes from the bold face.
    scene.Get(2)->type = vorn::k3DPlane;
    scene.Get(2)->name = scene.Get(0)->name = L"Wall";
    const vorn::CImage32& image = paint();
    for (int top : {0, 80}) {
        SCOPED_TRACE(top);
        EXPECT_GT(DarkPixels(image, 28, top + 4, 160, top + 16), 20) << "the description above the baseline at 15";
        EXPECT_GT(DarkPixels(image, 28, top + 20, 160, top + 37), 20) << "the name above the baseline at 33";
        // The strip from 21 to 26 lies between the column's edge at 19 and the texts, and it
        // leaves out the frame lines at the row's top and bottom.
        EXPECT_EQ(DarkPixels(image, 21, top + 1, 27, top + 39), 0) << "the texts start at 28";
    }
    EXPECT_GT(DarkPixels(image, 28, 80 + 20, 160, 80 + 37), DarkPixels(image, 28, 20, 160, 37) + 10);
}

// Four boxes, 3 at the top: dragging the top row down onto the second one
// shows where it lands while the pointer moves.
TEST(ObjectListView_DragPaint, RowsStepAsideTheDraggedRowFadesItsCopyFollows)
{
    vorn::C3DScene scene;
    Fill(scene, {vorn::k3DBox, vorn::k3DBox, vorn::k3DBox, vorn::k3DBox});
    for (int i = 0; i < 4; ++i)
        scene.Get(i)->color = kRed;
    vorn::C3DObjectListView view;
    view.SetScene(&scene, nullptr);
    view.Resize(200, 200);
    view.OnPointerPress(150, 10, 1);
    ASSERT_EQ(scene.CurrentIndex(), 3);
    // The copy is centred on the pointer: 30 - 100 = -70 for its left edge and 70 - 20 = 50 for
    // its top. Probes of the rows beneath it therefore use x 130 or more.
    view.OnPointerMove(30, 70); // past the middle of object 2's row
    ASSERT_EQ(view.DropObject(70), 2);
    view.Paint(nullptr);
    const vorn::CImage32& image = view.Image();

    // Objects 3 and 2 step up 10 pixels, 1 and 0 stay; the gap shows the
    // ground. The drag image is at x -70..129, y 50..89.
    ExpectProbes(image, {
        {"object 2 shifted: its bottom frame", 160, 69, kBlack},
        {"the gap left below it", 160, 75, kGround},
        {"object 1 in place: its top frame", 160, 80, kBlack},
        {"object 2 is not hovered while dragging", 160, 32, kWhite},
        {"object 1 in place", 150, 82, kWhite},
        {"object 1's chip in place", 189, 109, kRed},
        {"the dragged row, faded, 10 up", 170, 5, Blend(kGround, kCurrent, 64)},
        {"its copy at the pointer, full strength", 100, 52, kCurrent},
        {"its copy's top frame", 100, 50, kBlack},
        {"its copy has no colour chip", 119, 79, kCurrent},
    });

    // Dragged toward higher indexes the rows step down instead.
    view.OnPointerRelease(30, 70, 1);
    // The first drop has put object 3 at index 2, so the indexes below refer to the new order.
    ASSERT_EQ(Order(scene), L"0132");
    view.OnPointerPress(150, 130, 1); // object 0 at the bottom
    // y 95 is above the middle, 100, of the row at 80. Object 1 steps down to 90..129 and leaves a
    // gap at 80..89.
    view.OnPointerMove(150, 95);      // past the middle of object 1's row
    ASSERT_EQ(view.DropObject(95), 1);
    view.Paint(nullptr);
    // Left of the drag image, which now starts at x 50.
    ExpectProbes(view.Image(), {
        {"object 1 shifted down: its top frame", 30, 90, kBlack},
        {"the gap above it", 30, 85, kGround},
        {"object 2 in place: its bottom frame", 30, 79, kBlack},
    });
    view.OnPointerRelease(150, 95, 1);
    EXPECT_EQ(Order(scene), L"1032");

    // No drag, no shift: every frame where it belongs.
    view.OnPointerMove(150, 300);
    view.Paint(nullptr);
    for (int y : {0, 39, 40, 79, 80, 119, 120, 159})
        EXPECT_EQ(view.Image().GetPixel(160, y), kBlack) << y;
}

} // namespace object_3d_list_view_test
