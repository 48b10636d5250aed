// The free transform worked through the editor's pointer: handle hits,
// drags of handles, inside and outside, the Ctrl switch to free corners,
// and the live display of the floating pixels against the committed layer.
#include "engine/edit/free_transform.h"
#include "engine/edit/layer_transform_command.h"
#include "engine/view/display_compositor.h"
#include "engine/view/free_transform_tool.h"
#include "engine/view/tool_cursor.h"
#include "tests/engine/view/editor_fixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {
namespace free_transform_tool_test {

constexpr double kTwoPi = 6.283185307179586;

class FreeTransformToolTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        GetCurrentTool()->SelectBrush();
    }

    CFreeTransform& Transform() { return *View().freeTransform; }

    // A 40 x 30 block of varied colours at (60, 50), lifted whole (the
    // source rectangle grows by 1 on every side: 59, 49, 42 x 32).
    void PaintBlockAndLift(bool mesh = false)
    {
        for (int y = 50; y < 80; ++y)
            for (int x = 60; x < 100; ++x)
                Layer().store32.SetPixel(x, y, 0xff000000u | (x * 5u << 16) | (y * 3u << 8) | ((x ^ y) & 0xff));
        Layer().RebuildLevels();
        if (mesh)
            Transform().SetMeshGrid(3, 3);
        if (mesh)
            Transform().BeginMeshTransform(Document());
        else
            Transform().BeginTransform(Document());
        View().Redraw();
    }

    void Drag(double x0, double y0, double x1, double y1, int steps = 4)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        for (int i = 1; i <= steps; ++i)
            Mouse(QEvent::MouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        Mouse(QEvent::MouseButtonRelease, x1, y1);
    }

    int Hit(double x, double y)
    {
        TTransformHit hit;
        return HitTestTransform(Tools(), static_cast<int>(x), static_cast<int>(y), hit, false) == kTransformOnHandle
                   ? hit.handle
                   : -10 - hit.result;
    }

    CImage32 Composed()
    {
        CImage32 image(kEditorDocW, kEditorDocH);
        View().compositor->Compose(image, TRect(0, 0, 0, 0), 0, 1.0, false, -1, 0);
        return image;
    }
};

// Largest difference of one channel between two images of one size.
int MaxChannelDifference(const CImage32& a, const CImage32& b)
{
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const TBpp32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return worst;
}

TEST_F(FreeTransformToolTest, HandlesAreHitWithinSevenViewPixels)
{
    PaintBlockAndLift();
    // Corners of the lifted rectangle (59, 49)-(101, 81); edge midpoints at
    // x 80 and y 65.
    struct Case {
        double x, y;
        int expected; // handle, or -11 inside, -12 outside
    } const cases[] = {
        {59.0, 49.0, 0},  {80.0, 49.0, 1},   {101.0, 49.0, 2}, {101.0, 65.0, 3},  {101.0, 81.0, 4},
        {80.0, 81.0, 5},  {59.0, 81.0, 6},   {59.0, 65.0, 7},  {59.0, 55.0, 0 /* 6 away */}, {59.0, 56.0, -11 /* 7 away: the edge */},
        {52.0, 49.0, -12}, {70.0, 60.0, -11}, {120.0, 60.0, -12}, {80.0, 100.0, -12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.x, c.y), c.expected) << c.x << "," << c.y;

    // A tiny rectangle: every handle is in reach, the last one tested wins.
    Transform().scaleX = Transform().scaleY = 0.05;
    EXPECT_EQ(Hit(80, 65), 7);
}

TEST_F(FreeTransformToolTest, TheFrameAndHandlesShowOnlyWhilePixelsFloat)
{
    PaintBlockAndLift();
    const auto handleShown = [this](double x, double y) {
        double vx = 0.0, vy = 0.0;
        View().DocToView(x, y, vx, vy);
        return View().displayImage->GetPixel(static_cast<int>(std::floor(vx)), static_cast<int>(std::floor(vy))) ==
               0xffffffffu;
    };
    // Corners and edge midpoints of the lifted rectangle (59, 49)-(101, 81).
    const double points[][2] = {{59, 49}, {80, 49}, {101, 49}, {101, 65}, {101, 81}, {80, 81}, {59, 81}, {59, 65}};
    for (const auto& p : points)
        EXPECT_TRUE(handleShown(p[0], p[1])) << p[0] << "," << p[1];
    Transform().CancelFloat(Document());
    View().Redraw();
    for (const auto& p : points)
        EXPECT_FALSE(handleShown(p[0], p[1])) << p[0] << "," << p[1];
}

TEST_F(FreeTransformToolTest, TheCursorFollowsWhatThePointerIsOver)
{
    PaintBlockAndLift();
    struct Case {
        double x, y;
        int cursor;
    } const cases[] = {
        {101, 65, kCursorResizeHorizontal}, {80, 49, kCursorResizeVertical}, {59, 49, kCursorSizeAll},
        {80, 65, kCursorMove},              {130, 65, kCursorTurn},
    };
    for (const Case& c : cases) {
        Mouse(QEvent::MouseMove, c.x, c.y);
        EXPECT_EQ(Tools().ChooseCursor(), c.cursor) << c.x << "," << c.y;
    }
}

TEST_F(FreeTransformToolTest, DragsScaleMoveAndRotateTheRectangle)
{
    struct Case {
        const char* name;
        bool fromCentre;
        double x0, y0, x1, y1;
        std::function<void(const CFreeTransform&)> check;
    } const cases[] = {
        {"inside moves", false, 80, 65, 97, 58,
         [](const CFreeTransform& t) {
             EXPECT_NEAR(t.offsetX, 17.0, 1e-9);
             EXPECT_NEAR(t.offsetY, -7.0, 1e-9);
             EXPECT_DOUBLE_EQ(t.scaleX, 1.0);
         }},
        {"corner keeps the proportions and the opposite corner", false, 101, 81, 122, 97,
         [](const CFreeTransform& t) {
             EXPECT_NEAR(t.scaleX, t.scaleY, 1e-12);
             EXPECT_GT(t.scaleX, 1.3);
             // The top-left corner stays at (59, 49).
             EXPECT_NEAR(59 + 21 - 21 * t.scaleX + t.offsetX, 59.0, 1e-9);
             EXPECT_NEAR(49 + 16 - 16 * t.scaleY + t.offsetY, 49.0, 1e-9);
         }},
        {"side changes one scale", false, 101, 65, 122, 70,
         [](const CFreeTransform& t) {
             EXPECT_DOUBLE_EQ(t.scaleY, 1.0);
             EXPECT_NEAR(t.scaleX, std::hypot(122 - 59, 70 - 65) / 42.0, 1e-9);
         }},
        {"side with the centre held", true, 101, 65, 122, 65,
         [](const CFreeTransform& t) {
             EXPECT_NEAR(t.scaleX, 42.0 / 21.0, 1e-9);
             EXPECT_DOUBLE_EQ(t.scaleY, 1.0);
             EXPECT_DOUBLE_EQ(t.offsetX, 0.0);
         }},
        {"outside turns about the centre", false, 130, 65, 80, 115,
         [](const CFreeTransform& t) {
             EXPECT_NEAR(t.angle, kTwoPi / 4, 1e-9);
             EXPECT_DOUBLE_EQ(t.scaleX, 1.0);
             EXPECT_DOUBLE_EQ(t.offsetX, 0.0);
         }},
        {"a turn against the clock stays within a full turn", false, 80, 115, 130, 65,
         [](const CFreeTransform& t) {
             EXPECT_GE(t.angle, 0.0);
             EXPECT_LT(t.angle, kTwoPi);
             EXPECT_NEAR(t.angle, kTwoPi - kTwoPi / 4, 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PaintBlockAndLift();
        Transform().fromCentre = c.fromCentre ? 1 : 0;
        Drag(c.x0, c.y0, c.x1, c.y1, 8);
        c.check(Transform());
        EXPECT_TRUE(Transform().IsFloating());
        EXPECT_EQ(History().count, 0) << "nothing is recorded while the pixels float";
    }
}

TEST_F(FreeTransformToolTest, ScrollingWithSpaceKeepsTheFrameOnScreen)
{
    PaintBlockAndLift();
    Press(Qt::Key_Space);
    Mouse(QEvent::MouseButtonPress, 20, 20);
    Mouse(QEvent::MouseMove, 30, 25);
    Mouse(QEvent::MouseMove, 40, 30);
    ASSERT_EQ(View().transform->scrollX, 20.0);
    // Mid-drag the picture carries the frame's handles where the scroll
    // put them, not only at the release.
    for (const auto& p : {std::pair<double, double>{59, 49}, {101, 81}, {80, 49}}) {
        double vx = 0.0, vy = 0.0;
        View().DocToView(p.first, p.second, vx, vy);
        EXPECT_EQ(View().displayImage->GetPixel(static_cast<int>(std::floor(vx)), static_cast<int>(std::floor(vy))),
                  0xffffffffu)
            << p.first << "," << p.second;
    }
    Mouse(QEvent::MouseButtonRelease, 40, 30);
    Release(Qt::Key_Space);
    EXPECT_TRUE(Transform().IsFloating());
}

TEST_F(FreeTransformToolTest, CtrlOnACornerFreesTheCornersAndEdges)
{
    PaintBlockAndLift();
    Press(Qt::Key_Control);
    Mouse(QEvent::MouseButtonPress, 101, 81);
    EXPECT_TRUE(Transform().IsTransformMode());
    Mouse(QEvent::MouseMove, 111, 86);
    Mouse(QEvent::MouseMove, 121, 91);
    Mouse(QEvent::MouseButtonRelease, 121, 91);
    Release(Qt::Key_Control);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(2).x, 121.0);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(2).y, 91.0);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(1).x, 101.0) << "the other corners stay";
    // The top edge's midpoint (handle 4) moves both its corners.
    Drag(80, 49, 80, 40);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(0).y, 40.0);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(1).y, 40.0);
    EXPECT_DOUBLE_EQ(Transform().GetCorner(3).y, 81.0);
}

// Taking a handle changes nothing on screen and asks the window for no
// relayout, which would render the whole page twice; the switch to free
// corners and the release render the view themselves and report it whole,
// so the window only repaints.
TEST_F(FreeTransformToolTest, PressAndReleaseAskForNoRelayout)
{
    const int relayout = UpdateFlags::CHILD | UpdateFlags::CHILD_R;
    const auto whole = [this] {
        TRect r;
        return Editor().PendingPaintBounds(r) && r.ContainsRect(TRect(0, 0, kEditorDocW, kEditorDocH));
    };
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        SetUp();
        PaintBlockAndLift();
        View().patches.Clear();
        CImage32 shown;
        ASSERT_TRUE(shown.Assign(*View().displayImage));
        if (ctrl)
            Press(Qt::Key_Control);
        EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 101, 81) & relayout, 0);
        EXPECT_EQ(Transform().IsTransformMode(), ctrl);
        if (ctrl)
            EXPECT_TRUE(whole()) << "the switch to free corners was redrawn and reported";
        else
            EXPECT_EQ(MaxChannelDifference(*View().displayImage, shown), 0) << "nothing to show";
        Mouse(QEvent::MouseMove, 111, 86);
        View().patches.Clear();
        EXPECT_EQ(Mouse(QEvent::MouseButtonRelease, 111, 86) & relayout, 0);
        EXPECT_TRUE(whole()) << "the resting picture was rendered and reported";
        if (ctrl)
            Release(Qt::Key_Control);
    }
}

TEST_F(FreeTransformToolTest, MeshPointsMoveAloneOrByTheirLinkedColumn)
{
    PaintBlockAndLift(true);
    ASSERT_TRUE(Transform().IsMeshMode());
    const TPointD centre = Transform().GetMeshPoint(1, 1);
    Drag(centre.x, centre.y, centre.x + 6.6, centre.y - 4.4);
    EXPECT_DOUBLE_EQ(Transform().GetMeshPoint(1, 1).x, std::trunc(centre.x + 6.6)) << "released to whole pixels";
    EXPECT_DOUBLE_EQ(Transform().GetMeshPoint(1, 0).x, centre.x) << "its column stays";

    Transform().meshLinkColumn = 1;
    const TPointD top = Transform().GetMeshPoint(2, 0);
    const TPointD bottom = Transform().GetMeshPoint(2, 2);
    Drag(top.x, top.y, top.x + 5, top.y);
    EXPECT_DOUBLE_EQ(Transform().GetMeshPoint(2, 2).x, bottom.x + 5);
}

TEST_F(FreeTransformToolTest, PenSamplesAreRefusedWhilePixelsFloat)
{
    PaintBlockAndLift();
    const std::uint64_t before = LayerChecksum();
    Pen(QEvent::TabletPress, 10, 10, 0.8);
    Pen(QEvent::TabletMove, 30, 20, 0.8);
    Pen(QEvent::TabletRelease, 30, 20, 0.0);
    EXPECT_EQ(LayerChecksum(), before);
    EXPECT_EQ(History().count, 0);
}

TEST_F(FreeTransformToolTest, CancelPutsTheLayerBackByteForByte)
{
    // Without a selection the block is lifted whole; with a soft selection
    // over part of it, only part floats and the rest of the rectangle must
    // come back as well.
    for (const bool withSelection : {false, true}) {
        SCOPED_TRACE(withSelection);
        SetUp();
        for (int y = 50; y < 80; ++y)
            for (int x = 60; x < 100; ++x)
                Layer().store32.SetPixel(x, y, 0x80000000u | (x * 7u << 8) | (y * 3u));
        if (withSelection) {
            Document().CurrentSelectionMask()->mask.FillRect(70, 55, 20, 15, 255);
            Document().CurrentSelectionMask()->mask.FillRect(90, 55, 5, 15, 100);
        }
        const std::uint64_t before = LayerChecksum();
        Transform().BeginTransform(Document());
        ASSERT_TRUE(Transform().IsFloating());
        EXPECT_NE(LayerChecksum(), before) << "the lift cuts the pixels out";
        EXPECT_EQ(Layer().store32.GetPixel(75, 60), 0u);
        Drag(80, 62, 90, 70);
        Press(Qt::Key_Control);
        Drag(Transform().GetCorner(2).x, Transform().GetCorner(2).y, 130, 100);
        Release(Qt::Key_Control);
        Transform().CancelFloat(Document());
        EXPECT_FALSE(Transform().IsFloating());
        EXPECT_EQ(LayerChecksum(), before);
        EXPECT_EQ(History().count, 0);
    }
}

// What floats on screen is what the layer receives, in every mode and
// resampling, within one step per channel.
TEST_F(FreeTransformToolTest, LiveDisplayEqualsTheCommittedLayer)
{
    struct Case {
        const char* name;
        bool mesh;
        int interpolation;
        std::function<void()> edit;
    } const cases[] = {
        {"moved and scaled, nearest", false, 0, [this] { Drag(101, 81, 125, 95); }},
        {"turned, bilinear", false, 1, [this] { Drag(130, 65, 110, 110); }},
        {"turned and shrunk, bicubic", false, 2,
         [this] {
             Drag(130, 65, 120, 100);
             Transform().scaleX = 0.4;
             Transform().scaleY = 0.3;
         }},
        {"flipped", false, 1, [this] { Transform().ToggleFlip(); Drag(80, 65, 70, 70); }},
        {"free corners", false, 1,
         [this] {
             Press(Qt::Key_Control);
             Drag(101, 81, 140, 110);
             Release(Qt::Key_Control);
         }},
        {"free corners without perspective", false, 2,
         [this] {
             Transform().perspective = 0;
             Press(Qt::Key_Control);
             Drag(59, 49, 40, 20);
             Release(Qt::Key_Control);
         }},
        {"mesh", true, 1,
         [this] {
             const TPointD p = Transform().GetMeshPoint(1, 1);
             Drag(p.x, p.y, p.x + 12, p.y + 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PaintBlockAndLift(c.mesh);
        View().compositor->interpolation = c.interpolation;
        c.edit();
        ASSERT_TRUE(Transform().HasChange());
        const CImage32 live = Composed();
        ASSERT_EQ(TransformLayer(Tools().EditContext(), Transform(), c.interpolation), 0x121);
        EXPECT_FALSE(Transform().IsFloating());
        EXPECT_EQ(History().count, 1);
        const CImage32 committed = Composed();
        EXPECT_LE(MaxChannelDifference(live, committed), 1);
        // Something did change on screen.
        EXPECT_FALSE(committed.Equals(CImage32(kEditorDocW, kEditorDocH)));
    }
}

// At a reduced zoom a floating mesh shows what the committed layer will
// show there: its own reduced level, not every fourth pixel of its full
// size. A one-pixel checker moved by whole pixels is grey at a quarter.
TEST_F(FreeTransformToolTest, AMeshAtAReducedZoomShowsWhatTheCommittedLayerShowsThere)
{
    for (int y = 48; y < 112; ++y)
        for (int x = 64; x < 128; ++x)
            Layer().store32.SetPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    Layer().RebuildLevels();
    Transform().SetMeshGrid(3, 3);
    Transform().BeginMeshTransform(Document());
    ASSERT_TRUE(Transform().IsMeshMode());
    Transform().Translate(8, 8);
    View().compositor->interpolation = 0;
    const auto quarter = [this] {
        CImage32 image(kEditorDocW / 4, kEditorDocH / 4);
        View().compositor->Compose(image, TRect(0, 0, 0, 0), 2, 0.25, false, -1, 0);
        return image;
    };
    const CImage32 live = quarter();
    ASSERT_EQ(TransformLayer(Tools().EditContext(), Transform(), 0), 0x121);
    const CImage32 committed = quarter();
    // The block lands on 72..135 x 56..119; its edges fall across level
    // pixels differently in the floating image, so only the inside counts.
    int worst = 0;
    for (int y = 16; y < 28; ++y)
        for (int x = 20; x < 32; ++x) {
            const int want = static_cast<int>(committed.GetPixel(x, y) & 0xff);
            ASSERT_GT(want, 100) << "the committed checker shows grey";
            ASSERT_LT(want, 156);
            worst = std::max(worst, std::abs(static_cast<int>(live.GetPixel(x, y) & 0xff) - want));
        }
    EXPECT_LE(worst, 2);
}

// Grey and 1-bit layers float in their own depth and land the same way.
TEST_F(FreeTransformToolTest, GreyAndBitLayersShowWhatTheyReceive)
{
    for (const int kind : {kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        SetUp();
        int index = -1;
        CMangaLayer* layer = kind == kLayer8bpp ? Document().AddLayer8(&index, false, 0)
                                                : Document().AddLayer1(&index, false);
        ASSERT_NE(layer, nullptr);
        Document().SetActiveLayer(index);
        for (int y = 50; y < 80; ++y)
            for (int x = 60; x < 100; ++x) {
                if (kind == kLayer8bpp)
                    layer->store8.SetPixel(x, y, static_cast<TBpp8>((x * 7 + y * 3) & 0xff));
                else
                    layer->store1.SetPixel(x, y, static_cast<TBpp1>((x + y) % 3 == 0));
            }
        layer->RebuildLevels();
        Transform().BeginTransform(Document());
        View().compositor->interpolation = 1;
        Drag(130, 65, 110, 110);
        Drag(101, 81, 115, 90);
        const CImage32 live = Composed();
        ASSERT_EQ(TransformLayer(Tools().EditContext(), Transform(), 1), 0x121);
        EXPECT_LE(MaxChannelDifference(live, Composed()), 1);
    }
}

// While pixels float, the pointer belongs to the transform: the layer and
// the selection may not be edited, the text tool picks and places nothing,
// no colour is picked, and a lasso double-click keeps the selection.
TEST_F(FreeTransformToolTest, FloatingPixelsHoldBackTheOtherTools)
{
    int textIndex = 0;
    CMangaLayer* text = Document().AddTextLayer(&textIndex, false);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->store32.Resize(30, 20));
    text->tofsx = 10;
    text->tofsy = 10;
    Document().SetActiveLayer(0);
    Document().CurrentSelectionMask()->mask.FillRect(0, 0, 40, 40, 255);
    GetCurrentTool()->SelectText();
    Mouse(QEvent::MouseMove, 15, 15);
    int found = -1;
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "plain");
        if (floating)
            PaintBlockAndLift();
        GetCurrentTool()->SelectText();
        Mouse(QEvent::MouseMove, 15, 15);
        EXPECT_EQ(Tools().CanEditCurrentLayer(), !floating);
        EXPECT_EQ(Tools().PressMayEdit(), !floating);
        EXPECT_EQ(Tools().FindKind5LayerAt(found), !floating);
        EXPECT_FALSE(Tools().CanPlaceNewText(15, 15)) << "the text layer is there";
        EXPECT_EQ(Tools().CanPlaceNewText(120, 100), !floating);
        EXPECT_EQ(Tools().PickColorAtPointer(true), floating ? 0 : 0x1000);
        GetCurrentTool()->SelectLasso();
        Tools().OnDoubleClickRelease();
        EXPECT_EQ(Document().CurrentSelectionMask()->mask.GetPixel(20, 20), floating ? 255 : 0);
        Document().CurrentSelectionMask()->mask.FillRect(0, 0, 40, 40, 255);
    }
    Transform().CancelFloat(Document());
}

// At a reduced level a 1-bit layer shows its coverage: grey where a 2 x 2
// cell is partly set. The floating bits show the same way, so a move onto
// the level's grid looks exactly like the committed layer.
TEST_F(FreeTransformToolTest, BitLayersAtReducedLevelsShowTheirCoverage)
{
    int index = -1;
    CMangaLayer* layer = Document().AddLayer1(&index, false);
    ASSERT_NE(layer, nullptr);
    Document().SetActiveLayer(index);
    // Every third column set: most 2 x 2 cells are half covered.
    for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 100; x += 3)
            layer->store1.SetPixel(x, y, 1);
    layer->RebuildLevels();
    Transform().BeginTransform(Document());
    const TRect& r = Transform().sourceRect;
    // Whole pixels that keep the source on even coordinates.
    Transform().offsetX = 10 + (r.x + 10) % 2;
    Transform().offsetY = 6 + (r.y + 6) % 2;
    const auto composedAtHalf = [this] {
        CImage32 image(kEditorDocW / 2, kEditorDocH / 2);
        View().compositor->Compose(image, TRect(0, 0, 0, 0), 1, 0.5, false, -1, 0);
        return image;
    };
    const CImage32 live = composedAtHalf();
    int grey = 0;
    for (int y = 0; y < live.height; ++y)
        for (int x = 0; x < live.width; ++x) {
            const int v = live.GetPixel(x, y) & 0xff;
            grey += v > 40 && v < 215 ? 1 : 0;
        }
    EXPECT_GT(grey, 100) << "partly covered cells show grey";
    ASSERT_EQ(TransformLayer(Tools().EditContext(), Transform(), 0), 0x121);
    EXPECT_LE(MaxChannelDifference(live, composedAtHalf()), 1);
}

// The display in twelve strips at a reduced level shows the same floating
// pixels as one composition of the whole image.
TEST_F(FreeTransformToolTest, StripsShowWhatOneCompositionShows)
{
    PaintBlockAndLift();
    Drag(130, 65, 110, 110);
    for (unsigned level : {0u, 1u}) {
        const double scale = level == 0 ? 1.0 : 0.5;
        CImage32 whole(kEditorDocW >> level, kEditorDocH >> level);
        CImage32 strips(kEditorDocW >> level, kEditorDocH >> level);
        View().compositor->Compose(whole, TRect(0, 0, 0, 0), level, scale, false, -1, 0);
        View().compositor->ComposeParallel(strips, TRect(0, 0, 0, 0), level, scale, false);
        EXPECT_TRUE(whole.Equals(strips)) << level;
    }
}

} // namespace free_transform_tool_test
} // namespace vorn::test
