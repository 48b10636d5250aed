// Every canvas tool driven by a script of pointer events with keys held,
// through the editor as the canvas window drives it: the cursor the pointer
// shows before the press, the update flags the script returns, the undo
// step it leaves (the operation that ran) and, where it tells the
// arguments apart, what the operation did.
#include "engine/document/material_list.h"
#include "engine/document/vector_object.h"
#include "engine/edit/free_transform.h"
#include "engine/edit/material_commands.h"
#include "engine/view/filter_preview.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/tool_cursor.h"
#include "tests/engine/view/editor_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn::test {
namespace tool_event_script_test {

// Kinds of step a script can hold. The first three each become one mouse event, while kDoubleClick
// expands into a whole sequence of calls in ToolEventScriptTest::Run.
enum EStep { kPress, kMove, kRelease, kDoubleClick };

// One step of a script. The button defaults to the left one, so {kPress, 20, 20} is a full left
// press. Run ignores the button for kDoubleClick and uses the default of Mouse.
struct TStep {
    EStep kind;
    double x;
    double y;
    Qt::MouseButton button = Qt::LeftButton;
};

class ToolEventScriptTest;

// One row of the table that Scripts builds and EveryToolReturnsItsFlagsCursorAndStep plays. The
// rows are aggregate-initialised by position, so the order of the fields matters, and a new field
// has to go after undoName with a default to leave the existing rows valid.
struct TScript {
    const char* name;
    // Runs on a fresh fixture, before the keys go down and before the history is cleared, so undo
    // steps it leaves are not counted against the script.
    std::function<void(ToolEventScriptTest&)> prepare;
    // Pressed in this order before the cursor is read, held through all steps and released in
    // reverse order.
    std::vector<int> keys;
    // Must hold at least one step, because the test hovers at the position of the first one before
    // it plays any.
    std::vector<TStep> steps;
    int cursor;                 // before the press, with the keys held
    int flags;                  // bits the script's results must carry
    const char* undoName;       // the one step left, or nullptr for none
    // Optional. It runs last, with the keys already released and the document still as the script
    // left it.
    std::function<void(ToolEventScriptTest&)> check = {};
};

// Fixture that turns the table's steps into calls on the editor and supplies the documents the
// scripts start from. The helpers build content directly on the active layer, so a script that
// adds a layer first changes where later helpers put theirs.
class ToolEventScriptTest : public EditorTest {
public:
    // The scripts' steps reach the fixture from outside it.
    using EditorTest::AddTextBlock;
    using EditorTest::CountPaintedPixels;
    using EditorTest::Document;
    using EditorTest::History;
    using EditorTest::Layer;
    using EditorTest::Mouse;
    using EditorTest::ToolSettings;
    using EditorTest::Tools;
    using EditorTest::View;

    // A press, moves in between and the release.
    static std::vector<TStep> Drag(double x0, double y0, double x1, double y1, Qt::MouseButton b = Qt::LeftButton)
    {
        // Drag(20, 30, 60, 70) gives a press at (20, 30), moves to (40, 50) and (60, 70), and a
        // release at (60, 70). The last move already reaches the end point, so the release brings
        // no motion of its own.
        return {{kPress, x0, y0, b},
                {kMove, (x0 + x1) / 2, (y0 + y1) / 2, b},
                {kMove, x1, y1, b},
                {kRelease, x1, y1, b}};
    }
    // A press, n moves along the line and the release.
    static std::vector<TStep> Line(double x0, double y0, double x1, double y1, int n)
    {
        // The coordinates are doubles, so the division by n keeps fractions. Line(20, 20, 100, 80,
        // 20) moves by (4, 3) each time, and its last move is exactly at (100, 80).
        std::vector<TStep> steps = {{kPress, x0, y0}};
        for (int i = 1; i <= n; ++i)
            steps.push_back({kMove, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
        steps.push_back({kRelease, x1, y1});
        return steps;
    }
    // There is no move between press and release, so a tool sees a click that did not travel.
    static std::vector<TStep> Click(double x, double y, Qt::MouseButton b = Qt::LeftButton)
    {
        return {{kPress, x, y, b}, {kRelease, x, y, b}};
    }

    // Plays one step and returns the update flags it produced. A step made of several calls
    // returns the union of their flags, so the caller can treat every kind alike.
    int Run(const TStep& step)
    {
        switch (step.kind) {
        case kPress:
            return Mouse(QEvent::MouseButtonPress, step.x, step.y, step.button);
        case kMove:
            return Mouse(QEvent::MouseMove, step.x, step.y, step.button);
        case kRelease:
            return Mouse(QEvent::MouseButtonRelease, step.x, step.y, step.button);
        case kDoubleClick: {
            // As the canvas window passes a double-click on: a click, the
            // tools' release of the double-click, its press and release.
            int flags = Mouse(QEvent::MouseButtonPress, step.x, step.y);
            flags |= Mouse(QEvent::MouseButtonRelease, step.x, step.y);
            flags |= Tools().OnDoubleClickRelease();
            flags |= Tools().OnDoubleClickPress(1, step.x, step.y, 1.0);
            return flags | Mouse(QEvent::MouseButtonRelease, step.x, step.y);
        }
        }
        // Reached by no EStep value, since each case returns; it gives the function a result after
        // the switch.
        return 0;
    }

    // A 40 x 30 block of opaque colour at (50, 40) on the layer.
    void PaintBlock()
    {
        // Writes the pixels straight into the layer's store, not through an edit command, and so
        // rebuilds the levels itself afterwards. The colour is the one the eyedropper script
        // expects back: 0x336699 once the alpha byte is masked off.
        Layer().store32.FillRect(50, 40, 40, 30, 0xff336699u);
        Layer().RebuildLevels();
    }
    // Writes full coverage (255) into the mask without a selection command. It adds to what is
    // already selected, as nothing is cleared first.
    void Select(int x, int y, int w, int h) { Document().CurrentSelectionMask()->mask.FillRect(x, y, w, h, 255); }
    TRect MaskBounds() { return Document().CurrentSelectionMask()->mask.ContentBounds(); }
    TRect LayerBounds() { return Layer().store32.ContentBounds(); }

    // Adds a vector layer and makes it the active one, so that Layer() in a script's check refers
    // to it. A script that wants another layer active has to switch back afterwards.
    CMangaLayer& AddVectorLayer()
    {
        int index = -1;
        CMangaLayer* layer = Document().AddVectorLayer(&index, false);
        EXPECT_NE(layer, nullptr);
        Document().SetActiveLayer(index);
        return *layer;
    }
    CMangaVectorObject& AddObject(CMangaLayer& layer)
    {
        // The index -1 puts the new object after those already there: the A-click script adds two
        // objects and finds the first at index 0. The object is given its document before a caller
        // sets its shape.
        CMangaVectorObject* object = layer.objects.InsertNew(-1);
        object->SetDocument(&Document());
        return *object;
    }
    // Puts a rectangular frame from (20, 20) to (140, 110) on a new vector layer, which becomes
    // active. The divide script's drag along x = 80 from y = 5 to y = 125 starts above it and ends
    // below it, so it cuts the frame right through.
    void AddFrame()
    {
        TPointList points;
        for (const TPointD& p : {TPointD{20, 20}, TPointD{140, 20}, TPointD{140, 110}, TPointD{20, 110}})
            points.Push(p);
        AddObject(AddVectorLayer()).SetFrame(points, 2.0);
    }
    // A 20 x 20 bitmap item centred on (80, 60).
    void AddBitmapItem()
    {
        // Centred on (80, 60), the 20 x 20 item covers x from 70 to 90 and y from 50 to 70.
        // Scripts press at its centre to move it and at (90, 60), the middle of its right side, to
        // stretch it.
        CImage32 image(20, 20);
        (void)image.FillRect(0, 0, 20, 20, 0xff3060a0u);
        EXPECT_TRUE(AddMaterial(Tools().EditContext(), image, 80, 60));
    }
    // The block lifted into a free transform (source rectangle 49, 39,
    // 42 x 32: corners at (49, 39) and (91, 71)).
    void LiftBlock()
    {
        // The block has to be painted before the transform begins, as it is what gets lifted. The
        // transform scripts depend on the resulting rectangle: dragging the corner from (91, 71)
        // to (112, 87) adds 21 to a width of 42 and 16 to a height of 32, a scale of 1.5 both
        // ways. The centre is (70, 55), which is why the inside drag starts there.
        PaintBlock();
        View().freeTransform->BeginTransform(Document());
        View().Redraw();
    }
};

// Builds the whole table. Rows do not build on one another, since the test renews the fixture
// before each, so they can be reordered or added to freely as long as a row undoes any guide or
// preview it switches on.
std::vector<TScript> Scripts()
{
    using T = ToolEventScriptTest;
    // Makes a prepare function out of a TCurrentTool selector. GetCurrentTool() is called when the
    // script is prepared, not when the table is built, so the selection is made after that
    // script's SetUp. The member pointer is captured by value and outlives this call.
    const auto tool = [](void (TCurrentTool::*select)()) {
        return [select](T&) { (GetCurrentTool()->*select)(); };
    };
    return {
        {"rectangle selection", tool(&TCurrentTool::SelectSelectRect), {}, T::Drag(20, 30, 60, 70),
         kCursorSelectRect, 0, "Select (Rect)", [](T& t) { EXPECT_EQ(t.MaskBounds(), TRect(20, 30, 40, 40)); }},
        {"rectangle selection adds with Shift", tool(&TCurrentTool::SelectSelectRect), {Qt::Key_Shift},
         T::Drag(20, 30, 60, 70), kCursorSelectRect + 1, 0, "Select (+Rect)"},
        {"ellipse selection subtracts with Ctrl",
         [](T& t) {
             GetCurrentTool()->SelectSelectEllipse();
             // The whole canvas is selected first so that the subtraction has something to take
             // away.
             t.Select(0, 0, kEditorDocW, kEditorDocH);
         },
         {Qt::Key_Control}, T::Drag(20, 30, 60, 70), kCursorSelectEllipse + 2, 0, "Select (-Ellipse)",
         [](T& t) {
             // (40, 50) is the centre of the ellipse drawn in the box from (20, 30) to (60, 70)
             // and must be cut out, while (5, 5) lies outside the box and must stay selected.
             EXPECT_EQ(t.Document().CurrentSelectionMask()->mask.GetPixel(40, 50), 0);
             EXPECT_EQ(t.Document().CurrentSelectionMask()->mask.GetPixel(5, 5), 255);
         }},
        {"polygon selection by clicks and a double-click", tool(&TCurrentTool::SelectSelectPolygon), {},
         {{kPress, 20, 20}, {kRelease, 20, 20}, {kPress, 100, 20}, {kRelease, 100, 20}, {kDoubleClick, 60, 90}},
         kCursorSelectPolygon, 0x11, "Select (Polygon)",
         [](T& t) {
             // The third corner, (60, 90), comes from the double-click step alone. (60, 40) lies
             // well inside the triangle, whose edges at y = 40 are near x = 31 and x = 89.
             EXPECT_EQ(t.Document().CurrentSelectionMask()->mask.GetPixel(60, 40), 255);
             // Closing the polygon must also drop the points gathered so far, or the next polygon
             // would start with them.
             EXPECT_TRUE(t.Tools().polygonPoints.empty());
         }},
        {"lasso", tool(&TCurrentTool::SelectLasso), {},
         {{kPress, 20, 20}, {kMove, 100, 20}, {kMove, 100, 90}, {kMove, 20, 90}, {kRelease, 20, 90}},
         kCursorLasso, 0x11, "Select (Polygon)", [](T& t) { EXPECT_EQ(t.MaskBounds(), TRect(20, 20, 80, 70)); }},
        {"magic wand", tool(&TCurrentTool::SelectWand), {}, T::Click(5, 5), kCursorWand, 0x220, "Select (Auto)"},
        {"selection tool inside the selection drags the mask",
         [](T& t) {
             GetCurrentTool()->SelectSelectRect();
             // The press at (30, 30) has to fall inside this selection, or the tool would start a
             // new rectangle. The drag of (10, 15) then takes the mask from (20, 20) to (30, 35)
             // with its size unchanged.
             t.Select(20, 20, 30, 30);
         },
         {}, T::Drag(30, 30, 40, 45), kCursorSelectionMove, 0, "Select (Move)",
         [](T& t) { EXPECT_EQ(t.MaskBounds(), TRect(30, 35, 30, 30)); }},
        {"fill rectangle", tool(&TCurrentTool::SelectFillRect), {}, T::Drag(20, 30, 60, 70), kCursorCross, 0x1,
         "Fill (Rect)", [](T& t) { EXPECT_EQ(t.LayerBounds(), TRect(20, 30, 40, 40)); }},
        {"fill ellipse", tool(&TCurrentTool::SelectFillEllipse), {}, T::Drag(20, 30, 60, 70), kCursorCross, 0x1,
         "Fill (Ellipse)"},
        {"fill polygon", tool(&TCurrentTool::SelectFillPolygon), {},
         {{kPress, 20, 20}, {kRelease, 20, 20}, {kPress, 100, 20}, {kRelease, 100, 20}, {kDoubleClick, 60, 90}},
         kCursorCross, 0x11, "Fill (Polygon)"},
        {"bucket", tool(&TCurrentTool::SelectBucket), {}, T::Click(30, 40), kCursorBucket, 0x21, "Fill (Bucket)",
         [](T& t) { EXPECT_EQ(t.Layer().store32.GetPixel(3, 3) >> 24, 0xffu); }},
        {"bucket with the right button fills nothing", tool(&TCurrentTool::SelectBucket), {},
         T::Click(30, 40, Qt::RightButton), kCursorBucket, 0, nullptr},
        {"gradient", tool(&TCurrentTool::SelectGradient), {}, T::Drag(10, 60, 150, 60), kCursorGradient, 0x211,
         "Gradation"},
        {"divide a comic frame",
         [](T& t) {
             t.AddFrame();
             // Chosen after AddFrame, which leaves the frame's layer active for the tool to work
             // on.
             GetCurrentTool()->SelectDivide();
         },
         {}, T::Drag(80, 5, 80, 125), kCursorDivide, 0x21, "Div Frame",
         [](T& t) { EXPECT_EQ(t.Layer().objects.Count(), 2); }},
        {"move a layer",
         [](T& t) {
             // The drag from (60, 50) to (75, 42) is a shift of (15, -8), which takes the block's
             // corner from (50, 40) to (65, 32).
             t.PaintBlock();
             GetCurrentTool()->SelectMove();
         },
         {}, T::Drag(60, 50, 75, 42), kCursorMove, 0x121, "Move Layer",
         [](T& t) { EXPECT_EQ(t.LayerBounds(), TRect(65, 32, 40, 30)); }},
        {"move selected pixels",
         [](T& t) {
             t.PaintBlock();
             // Only the top left 10 x 10 of the block is selected, and the press at (55, 45) is
             // inside it. After a shift of (10, 5) the pixels start at (60, 45), so the old place
             // at (52, 42) is not covered again and must be empty.
             t.Select(50, 40, 10, 10);
             GetCurrentTool()->SelectMove();
         },
         {}, T::Drag(55, 45, 65, 50), kCursorMoveSelection, 0, "Move Selected",
         [](T& t) { EXPECT_EQ(t.Layer().store32.GetPixel(52, 42) >> 24, 0u); }},
        {"copy selected pixels with Ctrl",
         [](T& t) {
             t.PaintBlock();
             // Same selection and drag as the move above, so the held Ctrl is the only difference:
             // here the pixel at (52, 42) must keep its colour.
             t.Select(50, 40, 10, 10);
             GetCurrentTool()->SelectMove();
         },
         {Qt::Key_Control}, T::Drag(55, 45, 65, 50), kCursorMoveSelectionCopy, 0, "Copy Selected",
         [](T& t) { EXPECT_EQ(t.Layer().store32.GetPixel(52, 42), 0xff336699u); }},
        {"drag a vertex",
         [](T& t) {
             TPointList points;
             // The third point, index 2, is the one the script grabs at (60, 90) and drags to (70,
             // 95).
             for (const TPointD& p : {TPointD{20, 20}, TPointD{100, 20}, TPointD{60, 90}})
                 points.Push(p);
             t.AddObject(t.AddVectorLayer()).SetPolygon(points, false, 1.0);
             GetCurrentTool()->SelectPath();
             GetCurrentTool()->pathSub = 0;
         },
         {}, T::Drag(60, 90, 70, 95), kCursorResizeByAnchor, 0x11, "Anchor (Move)",
         [](T& t) { EXPECT_EQ(t.Layer().objects.Get(0)->points[2].x, 70.0); }},
        {"rubber band of the path tool",
         [](T& t) {
             t.AddObject(t.AddVectorLayer()).SetRect(30, 30, 20, 20);
             // Deselected explicitly, so that the check can only pass if the band from (10, 10) to
             // (100, 100) picks up the object it encloses. Selecting is expected to leave no undo
             // step.
             t.Layer().objects.SetSelected(0, false);
             GetCurrentTool()->SelectPath();
             GetCurrentTool()->pathSub = 0;
         },
         {}, T::Drag(10, 10, 100, 100), kCursorPathIdle, 0, nullptr,
         [](T& t) { EXPECT_TRUE(t.Layer().objects.IsSelected(0)); }},
        {"move a material item",
         [](T& t) {
             t.AddBitmapItem();
             GetCurrentTool()->SelectPath();
         },
         {}, T::Drag(80, 60, 90, 65), kCursorMove, 0x20, "Move Material",
         [](T& t) { EXPECT_DOUBLE_EQ(t.Layer().materials.GetCurrent()->state.x, 90); }},
        {"stretch a material item by its side",
         [](T& t) {
             t.AddBitmapItem();
             GetCurrentTool()->SelectPath();
         },
         {}, T::Drag(90, 60, 95, 60), kCursorResizeHorizontal, 0x20, "Stretch Material"},
        {"pick a text layer and drag it",
         [](T& t) {
             t.AddTextBlock();
             GetCurrentTool()->SelectText();
         },
         {}, T::Drag(45, 35, 55, 40), kCursorMove, 0x101 | 0x121, "Move Text"},
        {"hand scroll", tool(&TCurrentTool::SelectHand), {}, T::Drag(40, 40, 60, 70), kCursorHand, 0x10, nullptr,
         [](T& t) { EXPECT_EQ(t.View().transform->scrollX, 20.0); }},
        {"Space scrolls whatever the tool", tool(&TCurrentTool::SelectBrush), {Qt::Key_Space},
         T::Drag(40, 40, 60, 70), kCursorHand, 0x10, nullptr},
        {"Space+Ctrl click zooms in", tool(&TCurrentTool::SelectBrush), {Qt::Key_Space, Qt::Key_Control},
         T::Click(40, 40), kCursorZoomIn, 0x200014, nullptr,
         [](T& t) { EXPECT_GT(t.View().transform->zoom, 1.0); }},
        {"Space+Ctrl+Alt click zooms out", tool(&TCurrentTool::SelectBrush),
         {Qt::Key_Space, Qt::Key_Control, Qt::Key_Alt}, T::Click(40, 40), kCursorZoomOut, 0x200014, nullptr,
         [](T& t) { EXPECT_LT(t.View().transform->zoom, 1.0); }},
        {"Space+Ctrl click zooms nothing while a filter preview shows",
         [](T& t) {
             GetCurrentTool()->SelectBrush();
             // With the preview on, the same keys and click that zoom in the earlier script must
             // leave the zoom at 1, and the cursor stays that of the brush.
             t.View().filterPreview->active = 1;
         },
         {Qt::Key_Space, Qt::Key_Control}, T::Click(40, 40), kCursorBrush, 0, nullptr,
         [](T& t) {
             EXPECT_DOUBLE_EQ(t.View().transform->zoom, 1.0);
             // Puts the preview state back before the next script tears this fixture down. The
             // EXPECT above does not return on failure, so this line runs either way.
             t.View().filterPreview->active = 0;
         }},
        {"eyedropper",
         [](T& t) {
             t.PaintBlock();
             GetCurrentTool()->SelectSpoit();
         },
         {}, T::Click(60, 50), kCursorPick, 0x1000, nullptr,
         [](T& t) { EXPECT_EQ(t.ToolSettings().ForeColor() & 0xffffffu, 0x336699u); }},
        {"Alt-click picks with the brush",
         [](T& t) {
             t.PaintBlock();
             GetCurrentTool()->SelectBrush();
         },
         {Qt::Key_Alt}, T::Click(60, 50), kCursorPick, 0x1000, nullptr},
        {"A-click picks the layer under the pointer",
         [](T& t) {
             int upper = 0;
             // A failed ASSERT returns from this lambda only; the test would still go on to play
             // the script.
             ASSERT_NE(t.Document().AddLayer32(&upper, false), nullptr);
             // Goes to the bottom layer by index. The new upper layer is left unpainted at (55,
             // 45), so the pick has to look through it to the green pixels below.
             t.Document().GetLayer(0)->store32.FillRect(50, 40, 10, 10, 0xff00ff00u);
             GetCurrentTool()->SelectBrush();
         },
         {Qt::Key_A}, T::Click(55, 45), kCursorLayerPick, 0x100200, nullptr,
         [](T& t) { EXPECT_EQ(t.Document().ActiveIndex(), 0); }},
        {"A-click picks a vector layer and the object under the pointer",
         [](T& t) {
             CMangaLayer& vectors = t.AddVectorLayer();
             // This object covers (60, 50), where the script clicks, and the next one does not. It
             // sits at index 0 although the other was added last, so the check tells a real pick
             // from simply taking the newest.
             t.AddObject(vectors).SetRect(40, 30, 40, 40);
             t.AddObject(vectors).SetRect(100, 30, 30, 30);
             // AddVectorLayer made its own layer active; going back to layer 0 makes the script
             // prove that the pick switches layers.
             t.Document().SetActiveLayer(0);
             GetCurrentTool()->SelectBrush();
         },
         {Qt::Key_A}, T::Click(60, 50), kCursorLayerPick, 0x100200, nullptr,
         [](T& t) {
             ASSERT_TRUE(t.Layer().IsVector());
             EXPECT_EQ(t.Layer().objects.CurrentIndex(), 0);
             EXPECT_TRUE(t.Layer().objects.IsSelected(0));
             EXPECT_FALSE(t.Layer().objects.IsSelected(1));
         }},
        {"A-click picks the layer of a material item and that item",
         [](T& t) {
             t.AddBitmapItem();
             CImage32 image(20, 20);
             (void)image.FillRect(0, 0, 20, 20, 0xff60a030u);
             // The second item, around (120, 60), is clear of the click at (80, 60), so item 0
             // must end up as the current and only selected one of the two.
             ASSERT_TRUE(AddMaterial(t.Tools().EditContext(), image, 120, 60));
             int upper = 0;
             ASSERT_NE(t.Document().AddLayer32(&upper, false), nullptr);
             // The items belong to layer 0. Activating the layer above means that the pick has to
             // change the active layer as well as the item.
             t.Document().SetActiveLayer(upper);
             GetCurrentTool()->SelectBrush();
         },
         {Qt::Key_A}, T::Click(80, 60), kCursorLayerPick, 0x100200, nullptr,
         [](T& t) {
             EXPECT_EQ(t.Document().ActiveIndex(), 0);
             const CMangaMaterialList& items = t.Layer().materials;
             EXPECT_EQ(items.items.CurrentIndex(), 0);
             EXPECT_TRUE(items.items.IsSelected(0));
             EXPECT_FALSE(items.items.IsSelected(1));
         }},
        {"Ctrl+Alt drag sizes the brush", tool(&TCurrentTool::SelectBrush), {Qt::Key_Control, Qt::Key_Alt},
         T::Drag(40, 40, 60, 40), kCursorCross, 0x404 | 0x4, nullptr,
         [](T& t) { EXPECT_DOUBLE_EQ(t.ToolSettings().currentBrush->size, 14.0); }},
        {"brush stroke", tool(&TCurrentTool::SelectBrush), {}, T::Line(20, 20, 100, 80, 20), kCursorBrush, 0, "",
         [](T& t) { EXPECT_GT(t.CountPaintedPixels(), 100); }},
        {"Shift-click draws a line from the last stroke",
         [](T& t) {
             GetCurrentTool()->SelectBrush();
             // This click happens in prepare, before Shift goes down, and gives the line its
             // starting point at (20, 20). The check then looks at (70, 20), halfway to the
             // Shift-click at (120, 20), where neither click landed.
             t.Mouse(QEvent::MouseButtonPress, 20, 20);
             t.Mouse(QEvent::MouseButtonRelease, 20, 20);
             t.History().Clear();
         },
         {Qt::Key_Shift}, T::Click(120, 20), kCursorStraightBrush, 0, "Brush (Shape)",
         [](T& t) { EXPECT_EQ(t.Layer().store32.GetPixel(70, 20) >> 24, 0xffu); }},
        {"transform corner", [](T& t) { t.LiftBlock(); }, {}, T::Drag(91, 71, 112, 87), kCursorSizeAll, 0,
         nullptr, [](T& t) { EXPECT_NEAR(t.View().freeTransform->scaleX, 1.5, 0.05); }},
        {"transform side", [](T& t) { t.LiftBlock(); }, {}, T::Drag(91, 55, 112, 55), kCursorResizeHorizontal, 0,
         nullptr, [](T& t) { EXPECT_DOUBLE_EQ(t.View().freeTransform->scaleY, 1.0); }},
        {"transform inside moves", [](T& t) { t.LiftBlock(); }, {}, T::Drag(70, 55, 80, 60), kCursorMove, 0,
         nullptr, [](T& t) { EXPECT_DOUBLE_EQ(t.View().freeTransform->offsetX, 10.0); }},
        {"transform outside turns", [](T& t) { t.LiftBlock(); }, {}, T::Drag(130, 55, 130, 95), kCursorTurn, 0,
         nullptr, [](T& t) { EXPECT_GT(t.View().freeTransform->angle, 0.1); }},
        {"dragging a point of the curve guide selects nothing",
         [](T& t) {
             // A selection tool that got this drag would leave a selection step, so the empty
             // history shows that the guide took the drag instead.
             GetCurrentTool()->SelectSelectRect();
             TSnapSettings& snap = *t.Tools().SnapSettings();
             snap.snapKind = kSnapCurve;
             // The press at (80, 40) hits the middle point, index 1, which must follow the pointer
             // to (90, 60).
             for (const TPointD& p : {TPointD{30, 40}, TPointD{80, 40}, TPointD{130, 40}})
                 snap.curvePoints.Push(p);
             // Copied once all the points are in, so that both lists hold the same curve when the
             // drag begins.
             snap.curveBackup = snap.curvePoints;
             // Its controls where this curve puts them.
             t.View().Redraw();
         },
         {Qt::Key_Control}, T::Drag(80, 40, 90, 60), kCursorResizeByAnchor, 0, nullptr,
         [](T& t) {
             TSnapSettings& snap = *t.Tools().SnapSettings();
             EXPECT_EQ(snap.curvePoints[1].x, 90.0);
             EXPECT_EQ(snap.curvePoints[1].y, 60.0);
             // The guide is switched off by the script that switched it on, so that it cannot
             // catch the pointer in a later one.
             snap.snapKind = kSnapOff;
         }},
        {"dragging a point of the curve guide divides nothing",
         [](T& t) {
             t.AddFrame();
             GetCurrentTool()->SelectDivide();
             TSnapSettings& snap = *t.Tools().SnapSettings();
             snap.snapKind = kSnapCurve;
             // Upright, so that its control panel lies above the picture.
             for (const TPointD& p : {TPointD{80, 5}, TPointD{80, 60}, TPointD{80, 115}})
                 snap.curvePoints.Push(p);
             // The first point, (80, 5), lies where the drag begins, so the press can be taken
             // either by the guide or by the divide tool. The frame count of 1 shows that the
             // guide won.
             snap.curveBackup = snap.curvePoints;
             t.View().Redraw();
         },
         // The drag crosses the whole frame, as the divide script's does.
         {Qt::Key_Control}, T::Drag(80, 5, 80, 125), kCursorResizeByAnchor, 0, nullptr,
         [](T& t) {
             EXPECT_EQ(t.Layer().objects.Count(), 1);
             t.Tools().SnapSettings()->snapKind = kSnapOff;
         }},
        {"placing the points of the vanishing-point guide",
         [](T& t) {
             GetCurrentTool()->SelectBrush();
             TSnapSettings& snap = *t.Tools().SnapSettings();
             snap.snapKind = 3;
             // Starts from no placed points, so that the single click must bring the count to
             // exactly 1.
             snap.fourPointCount = 0;
             snap.editing = true;
         },
         // While the guide is being placed the brush keeps its own cursor.
         {}, T::Click(30, 40), kCursorBrush, 0x40, nullptr,
         [](T& t) {
             EXPECT_EQ(t.Tools().SnapSettings()->fourPointCount, 1);
             t.Tools().SnapSettings()->snapKind = 0;
             // Editing is ended along with the guide, since prepare set both.
             t.Tools().SnapSettings()->editing = false;
         }},
    };
}

// Plays each script on a fixture of its own: prepare, hold the keys, hover and read the cursor,
// run the steps, release the keys, then compare flags, history and the script's own check.
TEST_F(ToolEventScriptTest, EveryToolReturnsItsFlagsCursorAndStep)
{
    for (const TScript& script : Scripts()) {
        SCOPED_TRACE(script.name);
        // GoogleTest has already called SetUp before this body and calls TearDown after it.
        // Tearing down first keeps the calls paired: the first pass closes the framework's SetUp,
        // and the framework closes that of the last script.
        TearDown();
        SetUp();
        GetEngineContext()->settings->showGrid = false;
        script.prepare(*this);
        // Has to come after prepare, whose own edits may leave undo steps, and before the steps,
        // so that the count below is theirs alone.
        History().Clear();
        for (const int key : script.keys)
            Press(key);
        // Hovers at the first position with the keys already down, because the cursor depends on
        // both. The flags of this move are not collected.
        Mouse(QEvent::MouseMove, script.steps.front().x, script.steps.front().y);
        EXPECT_EQ(Tools().ChooseCursor(), script.cursor);
        int flags = 0;
        // Flags are merged over all steps, so the test does not tell which event raised a bit.
        for (const TStep& step : script.steps)
            flags |= Run(step);
        for (auto key = script.keys.rbegin(); key != script.keys.rend(); ++key)
            Release(*key);
        // Only the listed bits are required and extra ones pass: a script that asks for 0x11
        // accepts 0x31. A script with 0 therefore demands nothing of its flags. On failure the
        // full set is printed in hexadecimal.
        EXPECT_EQ(flags & script.flags, script.flags) << std::hex << flags;
        if (script.undoName == nullptr) {
            // The name of the unexpected step is added to the message; the count is tested first
            // so that no record is read from an empty history.
            EXPECT_EQ(History().count, 0) << (History().count > 0 ? LastRecord().name : std::string());
        } else {
            // An ASSERT, since the next line needs a record to read. It ends the whole test, so a
            // wrong count here also keeps the remaining scripts from running, unlike the EXPECT
            // failures.
            ASSERT_EQ(History().count, 1);
            EXPECT_EQ(LastRecord().name, script.undoName);
        }
        if (script.check)
            script.check(*this);
    }
}

} // namespace tool_event_script_test
} // namespace vorn::test
