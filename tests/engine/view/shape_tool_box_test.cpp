// Box, polygon, lasso and brush shapes driven by mouse events through the
// editor: the operation's pixels or mask, its undo name, its update flags,
// and what undo leaves behind.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/selection.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

namespace vorn::test {
namespace shape_tool_box_test {

// Bounds of a set of pixels, with right and bottom inclusive. The defaults are inside out, so the
// first pixel folded in with min and max sets all four sides, and a box that met no pixel keeps
// right below left.
struct TPixelBox {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
};

// Adds whole gestures and pixel queries to the editor fixture. The using declarations make the
// inherited names public, because the check lambdas reach them through a ShapeToolBoxTest
// reference from outside this class.
class ShapeToolBoxTest : public EditorTest {
public:
    // The checks of the case tables read these.
    using EditorTest::CountPaintedPixels;
    using EditorTest::Layer;

    // Sharp corners, full opacity and no anti-aliasing make the edges exact, so tests can count
    // pixels and compare colours. Tests that loop over rows call this again after TearDown, which
    // also puts back options that an earlier row changed.
    void SetUp() override
    {
        EditorTest::SetUp();
        CToolSettings& tools = ToolSettings();
        tools.fillSquare = tools.fillFromCentre = false;
        tools.selectSquare = tools.selectFromCentre = false;
        tools.fillAA = false;
        tools.selectAA = false;
        tools.fillAlpha = 255;
        tools.selectRound = tools.fillRound = false;
    }

    void Drag(double x0, double y0, double x1, double y1, Qt::MouseButton button = Qt::LeftButton,
              int* releaseFlags = nullptr)
    {
        Mouse(QEvent::MouseMove, x0, y0);
        Mouse(QEvent::MouseButtonPress, x0, y0, button);
        // The stop halfway gives the tool an intermediate position, so the result must depend on
        // the end point and not on the first move after the press.
        Mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, button);
        Mouse(QEvent::MouseMove, x1, y1, button);
        const int flags = Mouse(QEvent::MouseButtonRelease, x1, y1, button);
        if (releaseFlags != nullptr)
            *releaseFlags = flags;
    }

    int Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseMove, x, y);
        Mouse(QEvent::MouseButtonPress, x, y, button);
        return Mouse(QEvent::MouseButtonRelease, x, y, button);
    }

    // A double-click as the canvas window passes it on: the tools' release
    // of the double-click, then its press, then the release.
    int DoubleClick(double x, double y)
    {
        // This is a complete click of its own, so with a polygon tool it adds the last point
        // before the double-click finishes the shape. Its flags are dropped; the returned value
        // combines those of the three calls that follow.
        Click(x, y);
        int flags = Tools().OnDoubleClickRelease();
        flags |= Tools().OnDoubleClickPress(1, x, y, 1.0);
        flags |= Mouse(QEvent::MouseButtonRelease, x, y);
        return flags;
    }

    int MaskAt(int x, int y) { return Document().CurrentSelectionMask()->mask.GetPixel(x, y); }

    // Any pixel with non-zero alpha counts as painted, however faint.
    TPixelBox PaintedBox()
    {
        TPixelBox box;
        for (int y = 0; y < kEditorDocH; ++y)
            for (int x = 0; x < kEditorDocW; ++x)
                if ((Layer().store32.GetPixel(x, y) >> 24) != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // Gives an empty name when nothing was recorded, so that a failed expectation is reported
    // without reading a record that does not exist.
    std::string LastName() const { return History().count > 0 ? LastRecord().name : std::string(); }
    const CMangaHistory& History() const { return *editor_->History(); }
};

TEST_F(ShapeToolBoxTest, DraggedBoxesFillOrSelectAsOneStepThatUndoRemoves)
{
    struct TRow {
        const char* name;
        std::function<void()> choose;
        Qt::MouseButton button;
        int key;
        int flags;
        // What must hold after the drag (20, 20) -> (60, 50).
        std::function<void(ShapeToolBoxTest&)> check;
    };
    const TRow rows[] = {
        {"Fill (Rect)", [] { GetCurrentTool()->SelectFillRect(); }, Qt::LeftButton, 0, 0x1,
         [](ShapeToolBoxTest& t) {
             // The box is half open: columns 20 to 59 and rows 20 to 49 are filled, which makes 40
             // * 30 = 1200 pixels, with (59, 49) as the last one.
             EXPECT_EQ(t.CountPaintedPixels(), 40 * 30);
             EXPECT_EQ(t.Layer().store32.GetPixel(20, 20), 0xff000000u);
             EXPECT_EQ(t.Layer().store32.GetPixel(59, 49), 0xff000000u);
         }},
        {"Fill (Rect)", [] { GetCurrentTool()->SelectFillRect(); }, Qt::RightButton, 0, 0x1,
         [](ShapeToolBoxTest& t) { EXPECT_EQ(t.Layer().store32.GetPixel(40, 35), 0xffffffffu); }},
        {"Fill (Ellipse)", [] { GetCurrentTool()->SelectFillEllipse(); }, Qt::LeftButton, 0, 0x1,
         [](ShapeToolBoxTest& t) {
             EXPECT_NE(t.Layer().store32.GetPixel(40, 35) >> 24, 0u);
             // The ellipse has its centre at (40, 35) and radii 20 and 15, so this pixel near the
             // corner of the box lies well outside the curve.
             EXPECT_EQ(t.Layer().store32.GetPixel(21, 21) >> 24, 0u);
             const TPixelBox box = t.PaintedBox();
             EXPECT_GE(box.left, 20);
             EXPECT_LE(box.right, 59);
         }},
        {"Select (Rect)", [] { GetCurrentTool()->SelectSelectRect(); }, Qt::LeftButton, 0, 0,
         [](ShapeToolBoxTest& t) {
             EXPECT_EQ(t.MaskAt(20, 20), 255);
             EXPECT_EQ(t.MaskAt(59, 49), 255);
             EXPECT_EQ(t.MaskAt(60, 50), 0);
             EXPECT_EQ(t.CountPaintedPixels(), 0);
         }},
        {"Select (Ellipse)", [] { GetCurrentTool()->SelectSelectEllipse(); }, Qt::LeftButton, 0, 0,
         [](ShapeToolBoxTest& t) {
             EXPECT_EQ(t.MaskAt(40, 35), 255);
             EXPECT_EQ(t.MaskAt(21, 21), 0);
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new editor for each row keeps the history count at 1 and stops a selection from an
        // earlier row limiting or moving with the next drag.
        TearDown();
        SetUp();
        row.choose();
        int flags = 0;
        Drag(20, 20, 60, 50, row.button, &flags);
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastName(), row.name);
        // Only the listed bits are required and others may be set too, so a row with 0 asks
        // nothing of the flags.
        EXPECT_EQ(flags & row.flags, row.flags);
        row.check(*this);
        // Both the layer and the mask are checked whatever the row's tool, so one undo has to
        // leave neither paint nor selection behind.
        Editor().Undo();
        EXPECT_EQ(CountPaintedPixels(), 0);
        EXPECT_EQ(MaskAt(40, 35), 0);
    }
}

TEST_F(ShapeToolBoxTest, ModifierKeysChooseTheSelectionMode)
{
    GetCurrentTool()->SelectSelectRect();
    Drag(20, 20, 60, 50);
    // The key is held through press, drag and release. The new box is separate from the first, so
    // both (30, 30) and (90, 30) being selected shows that the mask was added to and not replaced.
    Press(Qt::Key_Shift);
    Drag(80, 20, 100, 50);
    Release(Qt::Key_Shift);
    EXPECT_EQ(LastName(), "Select (+Rect)");
    EXPECT_EQ(MaskAt(30, 30), 255);
    EXPECT_EQ(MaskAt(90, 30), 255);
    Press(Qt::Key_Control);
    // This drag starts inside the selection, where a drag without a key would move the mask. With
    // Ctrl held it cuts out 25 to 34 in both directions instead, so (30, 30) goes and (40, 40)
    // stays.
    Drag(25, 25, 35, 35);
    Release(Qt::Key_Control);
    EXPECT_EQ(LastName(), "Select (-Rect)");
    EXPECT_EQ(MaskAt(30, 30), 0);
    EXPECT_EQ(MaskAt(40, 40), 255);
    EXPECT_EQ(History().count, 3);
}

TEST_F(ShapeToolBoxTest, BoxOptionsFollowTheDragInDocumentUnits)
{
    struct TRow {
        bool square;
        bool fromCentre;
        double dx, dy;
        double x, y, w, h;
    };
    // From the centre, a drag of (10, 5) reaches equally far both ways: the corner is 100 - 10 =
    // 90 and 100 - 5 = 95, and the size doubles to 20 by 10. As a square, (10, -4) takes the
    // longer side, 10, and keeps the upward direction, giving a height of -10. With neither option
    // the signed drag is passed through.
    const TRow rows[] = {
        {false, true, 10, 5, 90, 95, 20, 10},
        {true, false, 10, -4, 100, 100, 10, -10},
        {false, false, -7, 3, 100, 100, -7, 3},
    };
    CShapeTools& shapes = *Tools().shapeTools;
    for (const TRow& row : rows) {
        // The press and current points are set directly, so no mouse event or snapping takes part
        // in the result.
        shapes.pressSnapDocX = 100;
        shapes.pressSnapDocY = 100;
        shapes.snapDocX = 100 + row.dx;
        shapes.snapDocY = 100 + row.dy;
        double x = 0, y = 0, w = 0, h = 0, vw = 0, vh = 0;
        shapes.GetShapeBox(row.square, row.fromCentre, x, y, w, h, vw, vh);
        EXPECT_DOUBLE_EQ(x, row.x);
        EXPECT_DOUBLE_EQ(y, row.y);
        EXPECT_DOUBLE_EQ(w, row.w);
        EXPECT_DOUBLE_EQ(h, row.h);
        EXPECT_DOUBLE_EQ(vw, std::fabs(row.w));
        EXPECT_DOUBLE_EQ(vh, std::fabs(row.h));
    }
}

TEST_F(ShapeToolBoxTest, LockedLayerRefusesFillsBeforeRecording)
{
    // The editor is shared by the three tools, so the checks at the end catch a step or a pixel
    // left by any of them.
    Layer().locked = 1;
    const std::function<void()> tools[] = {[] { GetCurrentTool()->SelectFillRect(); },
                                           [] { GetCurrentTool()->SelectFillEllipse(); }};
    for (const auto& choose : tools) {
        choose();
        Drag(20, 20, 60, 50);
    }
    GetCurrentTool()->SelectFillPolygon();
    Click(20, 20);
    Click(80, 20);
    DoubleClick(50, 80);
    EXPECT_EQ(History().count, 0);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(ShapeToolBoxTest, PolygonPointsAreAddedRemovedAndFinishedByDoubleClick)
{
    GetCurrentTool()->SelectFillPolygon();
    Click(20, 20);
    // A second click on the same pixel adds no point.
    Click(20, 20);
    ASSERT_EQ(Tools().polygonPoints.size(), 1u);
    // Presses are rounded to whole pixels: a neighbouring pixel is a new point.
    Click(20.3, 20);
    EXPECT_EQ(Tools().polygonPoints.size(), 1u);
    Click(21, 20);
    EXPECT_EQ(Tools().polygonPoints.size(), 2u);
    // A right click takes back the latest point wherever it lands; (0, 0) is nowhere near (21,
    // 20).
    Click(0, 0, Qt::RightButton);
    EXPECT_EQ(Tools().polygonPoints.size(), 1u);
    Click(100, 20);
    // The points are now (20, 20) and (100, 20), and the double-click's own first click supplies
    // (60, 90) as the third.
    const int flags = DoubleClick(60, 90);
    EXPECT_EQ(flags & 0x11, 0x11);
    EXPECT_TRUE(Tools().polygonPoints.empty());
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastName(), "Fill (Polygon)");
    // At row 40 the triangle spans roughly columns 31 to 89, so 60 is inside. At row 80 it has
    // narrowed to about 54 to 66, which leaves 20 outside.
    EXPECT_NE(Layer().store32.GetPixel(60, 40) >> 24, 0u);
    EXPECT_EQ(Layer().store32.GetPixel(20, 80) >> 24, 0u);
    // The press belonging to the double-click added no point.
    EXPECT_TRUE(Tools().polygonPoints.empty());
}

TEST_F(ShapeToolBoxTest, EscapeDropsThePointsSoFarWithoutAStep)
{
    GetCurrentTool()->SelectSelectPolygon();
    Click(20, 20);
    Click(100, 20);
    ASSERT_EQ(Tools().polygonPoints.size(), 2u);
    Press(Qt::Key_Escape);
    Release(Qt::Key_Escape);
    EXPECT_TRUE(Tools().polygonPoints.empty());
    EXPECT_EQ(History().count, 0);
    Click(20, 60);
    Click(100, 60);
    DoubleClick(60, 110);
    EXPECT_EQ(History().count, 1);
    EXPECT_EQ(MaskAt(60, 80), 255);
    // Had the first two points been kept, the outline would have run through all five and covered
    // (60, 30), so this pixel tells the two results apart.
    EXPECT_EQ(MaskAt(60, 30), 0) << "the dropped points play no part";
}

TEST_F(ShapeToolBoxTest, LassoSelectsOnReleaseAndDoubleClickClears)
{
    GetCurrentTool()->SelectLasso();
    Mouse(QEvent::MouseMove, 20, 20);
    Mouse(QEvent::MouseButtonPress, 20, 20);
    // Three corners of a square are enough: the release at the fourth closes the outline back to
    // the press point.
    for (const auto& p : {std::pair<int, int>{100, 20}, {100, 100}, {20, 100}})
        Mouse(QEvent::MouseMove, p.first, p.second, Qt::LeftButton);
    const int flags = Mouse(QEvent::MouseButtonRelease, 20, 100);
    EXPECT_EQ(flags & 0x11, 0x11);
    EXPECT_EQ(LastName(), "Select (Polygon)");
    EXPECT_EQ(MaskAt(60, 60), 255);
    EXPECT_EQ(MaskAt(120, 60), 0);
    // Called without a click before it, so the clearing is the work of this event alone.
    Tools().OnDoubleClickRelease();
    EXPECT_EQ(LastName(), "Select (Clear)");
    EXPECT_EQ(MaskAt(60, 60), 0);
}

TEST_F(ShapeToolBoxTest, DraggingInsideTheSelectionMovesTheMask)
{
    GetCurrentTool()->SelectSelectRect();
    Drag(20, 20, 60, 60);
    // The press falls inside the selected square, which turns the drag into a move by (10, 5). The
    // mask then covers columns 30 to 69 and rows 25 to 64, taking in (65, 62) and leaving (25,
    // 22).
    Drag(40, 40, 50, 45);
    EXPECT_EQ(LastName(), "Select (Move)");
    EXPECT_EQ(History().count, 2);
    EXPECT_EQ(MaskAt(65, 62), 255);
    EXPECT_EQ(MaskAt(25, 22), 0);
    // The move mode has to end with the release, or the next drag would start out in it.
    EXPECT_EQ(Tools().shapeTools->selectionDragMove, 0);
}

TEST_F(ShapeToolBoxTest, PenShapesDrawOneBrushStroke)
{
    struct TRow {
        int shape;
        bool dot;
        double x0, y0, x1, y1;
        // Painted bounds expected within one pixel.
        TPixelBox bounds;
    };
    // The second row uses fractional ends to show that a small rectangle still lands within a
    // pixel of the drag.
    const TRow rows[] = {
        {kStrokeLine, true, 20, 30, 100, 30, {20, 30, 100, 30}},
        {kStrokeRectangle, true, 2.2, 3.7, 10.6, 8.1, {2, 4, 10, 7}},
        {kStrokeEllipse, true, 20, 20, 80, 60, {20, 20, 80, 60}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.shape);
        TearDown();
        SetUp();
        ToolSettings().strokeShape = row.shape;
        ToolSettings().dotPixel = 1;
        if (row.dot)
            GetCurrentTool()->SelectDot();
        Drag(row.x0, row.y0, row.x1, row.y1);
        ASSERT_EQ(History().count, 1);
        EXPECT_EQ(LastName(), "Brush (Shape)");
        const TPixelBox box = PaintedBox();
        EXPECT_NEAR(box.left, row.bounds.left, 1);
        EXPECT_NEAR(box.top, row.bounds.top, 1);
        EXPECT_NEAR(box.right, row.bounds.right, 1);
        EXPECT_NEAR(box.bottom, row.bounds.bottom, 1);
        // A single undo must clear the whole shape, so its sides cannot have been recorded as
        // separate strokes.
        Editor().Undo();
        EXPECT_EQ(CountPaintedPixels(), 0);
    }
}

TEST_F(ShapeToolBoxTest, ShiftClickDrawsALineFromTheLastStrokeOnly)
{
    // No stroke yet: nothing to start from.
    Press(Qt::Key_Shift);
    Click(100, 30);
    Release(Qt::Key_Shift);
    EXPECT_EQ(History().count, 0);
    // A plain click gives the next line its start. Its own mark must not reach (60, 30), so that
    // paint found there later can only come from the line.
    Click(20, 30);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(Layer().store32.GetPixel(60, 30) >> 24, 0u);
    Press(Qt::Key_Shift);
    Click(100, 30);
    Release(Qt::Key_Shift);
    ASSERT_EQ(History().count, 2);
    EXPECT_EQ(LastName(), "Brush (Shape)");
    EXPECT_NE(Layer().store32.GetPixel(60, 30) >> 24, 0u);
    // The line runs level from (20, 30) to (100, 30), so nothing may appear 30 rows below its
    // middle.
    EXPECT_EQ(Layer().store32.GetPixel(60, 60) >> 24, 0u);
}

} // namespace shape_tool_box_test
} // namespace vorn::test
