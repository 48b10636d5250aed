// Rubber bands of the shape tools: a drag through the editor leaves the
// shape tools' positions, the preview queues the outline into the overlay
// queue. The fixture's view shows the document at zoom 1 without scroll, so
// view pixels are document pixels and every expected line below is worked
// out from the drag by hand.
#include "tests/engine/view/editor_fixture.h"

#include "engine/support/overlay_queue.h"
#include "engine/view/overlay_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn::test {
namespace overlay_preview_test {

constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;

struct Line {
    int x0, y0, x1, y1;
    bool operator==(const Line& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// The dark lines of the queue (each line goes in dark, then light beside it).
std::vector<Line> DarkLines()
{
    std::vector<Line> lines;
    for (const TOverlayShape& s : GetOverlayQueue().lines)
        if (s.colour == kBlack)
            lines.push_back(Line{s.x0, s.y0, s.x1, s.y1});
    return lines;
}

class OverlayPreviewTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        CToolSettings& tools = ToolSettings();
        tools.fillSquare = tools.fillFromCentre = tools.fillRound = false;
        tools.selectSquare = tools.selectFromCentre = tools.selectRound = false;
        tools.fillRoundRatio = tools.selectRoundRatio = 1.0;
        GetOverlayQueue().Clear();
    }
    void TearDown() override
    {
        GetOverlayQueue().Clear();
        EditorTest::TearDown();
    }

    // Press at (x0, y0) and drag to (x1, y1) without releasing; then an
    // empty queue and no patches, so that only the preview fills them.
    void Drag(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0);
        Mouse(QEvent::MouseMove, x1, y1);
        Settle();
    }
    void Settle()
    {
        GetOverlayQueue().Clear();
        View().patches.Clear();
    }
    COverlayPreview& Preview() { return *Tools().overlayPreview; }
    // The preview asked for the whole display image to be repainted.
    bool QueuedWholeView() { return View().patches.Count() > 0; }
};

TEST_F(OverlayPreviewTest, RectangleDragsWithTheShapeOptions)
{
    struct Case {
        const char* name;
        bool select;
        bool square;
        bool fromCentre;
        int x0, y0, x1, y1;
        // The box corner and signed size the outline is drawn from.
        int bx, by, bw, bh;
    };
    const Case cases[] = {
        {"plain fill", false, false, false, 20, 30, 50, 40, 20, 30, 30, 10},
        {"fill dragged up and left", false, false, false, 50, 40, 20, 30, 50, 40, -30, -10},
        // Corner (10, 10), drag (-6, 20) squared to (-20, 20), then centred.
        {"fill square from centre", false, true, true, 10, 10, 4, 30, 30, -10, -40, 40},
        {"selection square", true, true, false, 100, 60, 110, 56, 100, 60, 10, -10},
        {"selection from centre", true, false, true, 100, 100, 110, 105, 90, 95, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToolSettings& tools = ToolSettings();
        if (c.select) {
            GetCurrentTool()->SelectSelectRect();
            tools.selectSquare = c.square;
            tools.selectFromCentre = c.fromCentre;
            // The other family's switches must not count.
            tools.fillSquare = tools.fillFromCentre = !c.square;
        } else {
            GetCurrentTool()->SelectFillRect();
            tools.fillSquare = c.square;
            tools.fillFromCentre = c.fromCentre;
            tools.selectSquare = tools.selectFromCentre = !c.square;
        }
        Drag(c.x0, c.y0, c.x1, c.y1);
        Preview().PreviewRectangle();
        EXPECT_TRUE(QueuedWholeView());
        const int r = c.bx + c.bw;
        const int b = c.by + c.bh;
        const std::vector<Line> expected = {
            {c.bx, c.by, r, c.by}, {c.bx, b, r, b}, {c.bx, c.by, c.bx, b}, {r, c.by, r, b}};
        EXPECT_EQ(DarkLines(), expected);
        Mouse(QEvent::MouseButtonRelease, c.x1, c.y1);
    }
}

TEST_F(OverlayPreviewTest, RectangleLightLinesSitBesideTheDarkOnes)
{
    GetCurrentTool()->SelectFillRect();
    Drag(20, 30, 50, 40);
    Preview().PreviewRectangle();
    const std::vector<TOverlayShape>& lines = GetOverlayQueue().lines;
    ASSERT_EQ(lines.size(), 8u);
    // The top edge: its light twin one pixel below; the left edge: one right.
    EXPECT_EQ(lines[1].colour, kWhite);
    EXPECT_EQ(lines[1].y0, 31);
    EXPECT_EQ(lines[1].y1, 31);
    EXPECT_EQ(lines[5].colour, kWhite);
    EXPECT_EQ(lines[5].x0, 21);
    EXPECT_EQ(lines[5].x1, 21);
}

TEST_F(OverlayPreviewTest, RoundedSelectionRectangleIsCentredOnTheSignedBox)
{
    GetCurrentTool()->SelectSelectRect();
    ToolSettings().selectRound = true;
    // From (60, 20) to (20, 40): width -40, so the box spans x 20..60.
    Drag(60, 20, 20, 40);
    Preview().PreviewRectangle();
    const std::vector<TOverlayShape>& lines = GetOverlayQueue().lines;
    ASSERT_GT(lines.size(), 8u);
    // The polyline goes in twice, moved by (1, 1) and then in place.
    int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
    for (std::size_t i = lines.size() / 2; i < lines.size(); ++i) {
        if (lines[i].colour != kBlack)
            continue;
        for (const auto& [x, y] : {std::pair{lines[i].x0, lines[i].y0}, std::pair{lines[i].x1, lines[i].y1}}) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    EXPECT_GE(minX, 19);
    EXPECT_LE(minX, 20);
    EXPECT_GE(maxX, 59);
    EXPECT_LE(maxX, 60);
    EXPECT_GE(minY, 19);
    EXPECT_LE(minY, 20);
    EXPECT_GE(maxY, 39);
    EXPECT_LE(maxY, 40);
    // A rounded corner: no point of the outline at the box's own corner.
    for (const TOverlayShape& s : lines)
        EXPECT_FALSE(s.x0 == 20 && s.y0 == 20);
}

TEST_F(OverlayPreviewTest, EllipseGoesIntoTheEllipseListAsItsBox)
{
    GetCurrentTool()->SelectSelectEllipse();
    Drag(30, 20, 70, 50);
    Preview().PreviewEllipse();
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_TRUE(GetOverlayQueue().lines.empty());
    const std::vector<TOverlayShape>& ellipses = GetOverlayQueue().ellipses;
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ((Line{ellipses[0].x0, ellipses[0].y0, ellipses[0].x1, ellipses[0].y1}), (Line{30, 20, 70, 50}));
    EXPECT_EQ((Line{ellipses[1].x0, ellipses[1].y0, ellipses[1].x1, ellipses[1].y1}), (Line{31, 21, 71, 51}));
    Mouse(QEvent::MouseButtonRelease, 70, 50);

    // From the centre: corner (30, 20) - (40, 30), size doubled.
    ToolSettings().selectFromCentre = true;
    Drag(30, 20, 70, 50);
    Preview().PreviewEllipse();
    ASSERT_EQ(GetOverlayQueue().ellipses.size(), 2u);
    const TOverlayShape& e = GetOverlayQueue().ellipses[0];
    EXPECT_EQ((Line{e.x0, e.y0, e.x1, e.y1}), (Line{-10, -10, 70, 50}));
}

TEST_F(OverlayPreviewTest, BoxPreviewsStayEmptyWhileTheDragMovesTheSelection)
{
    GetCurrentTool()->SelectSelectRect();
    Drag(30, 20, 70, 50);
    Tools().shapeTools->selectionDragMove = 1;
    Preview().PreviewRectangle();
    Preview().PreviewEllipse();
    Tools().polygonPoints = {{10.0, 10.0}};
    Preview().PreviewPolygon(true);
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
}

TEST_F(OverlayPreviewTest, PolygonInProgressWithItsRubberBand)
{
    GetCurrentTool()->SelectSelectPolygon();
    Mouse(QEvent::MouseMove, 20, 60);
    Settle();
    Tools().polygonPoints = {{10.0, 10.0}, {50.0, 10.0}, {50.0, 40.0}};
    Preview().PreviewPolygon(false);
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_EQ(DarkLines(), (std::vector<Line>{{10, 10, 50, 10}, {50, 10, 50, 40}, {50, 40, 20, 60}}));

    Settle();
    Preview().PreviewPolygon(true);
    EXPECT_EQ(DarkLines(),
              (std::vector<Line>{{10, 10, 50, 10}, {50, 10, 50, 40}, {50, 40, 20, 60}, {20, 60, 10, 10}}));

    // One point: only the band, and closed the band back.
    Settle();
    Tools().polygonPoints = {{10.0, 10.0}};
    Preview().PreviewPolygon(true);
    EXPECT_EQ(DarkLines(), (std::vector<Line>{{10, 10, 20, 60}, {20, 60, 10, 10}}));

    Settle();
    Tools().polygonPoints.clear();
    Preview().PreviewPolygon(true);
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
}

TEST_F(OverlayPreviewTest, TwoPointDragSnapsTo45DegreesWithShift)
{
    struct Case {
        const char* name;
        bool divide;
        bool shift;
        int x1, y1;
        Line expected;
    };
    // From (20, 20). 1.7 degrees off the horizontal snaps onto it, keeping
    // the length 100.04; 42.97 degrees (73, 68) snaps to 45 with length
    // 99.77 -> 70.55 on each axis; 38.9 degrees stays.
    const Case cases[] = {
        {"gradient free", false, false, 120, 23, {20, 20, 120, 23}},
        {"gradient shift flat", false, true, 120, 23, {20, 20, 120, 20}},
        {"gradient shift 43", false, true, 93, 88, {20, 20, 90, 90}},
        {"gradient shift 39", false, true, 98, 83, {20, 20, 98, 83}},
        {"divide bends by default", true, false, 120, 23, {20, 20, 120, 20}},
        {"divide freed by shift", true, true, 120, 23, {20, 20, 120, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.divide)
            GetCurrentTool()->SelectDivide();
        else
            GetCurrentTool()->SelectGradient();
        Drag(20, 20, c.x1, c.y1);
        Document().shiftDown = c.shift ? 1 : 0;
        Preview().PreviewTwoPointDrag();
        EXPECT_TRUE(QueuedWholeView());
        EXPECT_EQ(DarkLines(), std::vector<Line>{c.expected});
        Document().shiftDown = 0;
        Mouse(QEvent::MouseButtonRelease, c.x1, c.y1);
    }
}

TEST_F(OverlayPreviewTest, GradientAndDivideDragsShowTheirLineAsTheyMove)
{
    struct Case {
        const char* name;
        bool divide;
        bool vectorLayer;
        int key;
        std::vector<Line> expected;
    };
    const Case cases[] = {
        {"gradient", false, false, 0, {{20, 20, 120, 23}}},
        {"gradient with Shift", false, false, Qt::Key_Shift, {{20, 20, 120, 20}}},
        {"gradient on a vector layer", false, true, 0, {}},
        {"gradient with Alt", false, false, Qt::Key_Alt, {}},
        {"divide bends onto the horizontal", true, false, 0, {{20, 20, 120, 20}}},
        {"divide on a vector layer", true, true, 0, {{20, 20, 120, 20}}},
        {"divide with Alt", true, false, Qt::Key_Alt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.vectorLayer) {
            int index = -1;
            ASSERT_NE(Document().AddVectorLayer(&index, false), nullptr);
            Document().SetActiveLayer(index);
        }
        if (c.divide)
            GetCurrentTool()->SelectDivide();
        else
            GetCurrentTool()->SelectGradient();
        if (c.key != 0)
            Press(c.key);
        Mouse(QEvent::MouseButtonPress, 20, 20);
        Mouse(QEvent::MouseMove, 70, 22);
        Settle();
        Tools().statusText = L"stale";
        Mouse(QEvent::MouseMove, 120, 23);
        EXPECT_EQ(DarkLines(), c.expected);
        if (!c.divide && !c.expected.empty()) {
            EXPECT_TRUE(Tools().statusText.empty());
        }
        Mouse(QEvent::MouseButtonRelease, 120, 23);
        if (c.key != 0)
            Release(c.key);
    }
}

TEST_F(OverlayPreviewTest, CurveRunsThroughThePointsToThePointer)
{
    GetCurrentTool()->SelectBrush();
    ToolSettings().strokeShape = kStrokeCurve;
    Mouse(QEvent::MouseMove, 60, 60);
    Settle();
    Tools().polygonPoints = {{10.0, 10.0}, {60.0, 10.0}};
    Preview().PreviewCurve();
    EXPECT_TRUE(QueuedWholeView());
    const std::vector<Line> lines = DarkLines();
    // A chain from the first point through the second to the pointer.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.front().x0, 10);
    EXPECT_EQ(lines.front().y0, 10);
    EXPECT_EQ(lines.back().x1, 60);
    EXPECT_EQ(lines.back().y1, 60);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.x1 == 60 && l.y1 == 10; }));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x0, lines[i - 1].x1);
        EXPECT_EQ(lines[i].y0, lines[i - 1].y1);
    }

    // Without points only the pointer is left: no line.
    Settle();
    Tools().polygonPoints.clear();
    Preview().PreviewCurve();
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
}

TEST_F(OverlayPreviewTest, ShiftShowsTheLineFromTheLastStrokePoint)
{
    // A click leaves its point as the last stroke point.
    Mouse(QEvent::MouseButtonPress, 30, 40);
    Mouse(QEvent::MouseButtonRelease, 30, 40);
    Mouse(QEvent::MouseMove, 90, 70);
    Settle();
    Press(Qt::Key_Shift);
    EXPECT_EQ(Tools().modifierMode, kModeStraightLine);
    EXPECT_EQ(DarkLines(), (std::vector<Line>{{30, 40, 90, 70}}));
    Release(Qt::Key_Shift);

    // Not while a drawing guide is being defined, nor with another shape.
    GetEngineContext()->snap->editing = true;
    Settle();
    Press(Qt::Key_Shift);
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
    Release(Qt::Key_Shift);
    GetEngineContext()->snap->editing = false;
    ToolSettings().strokeShape = kStrokePolyline;
    Settle();
    Press(Qt::Key_Shift);
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
    Release(Qt::Key_Shift);

    // Nor on a vector layer, which takes no brush line.
    ToolSettings().strokeShape = kStrokeFreehand;
    int index = 0;
    ASSERT_NE(Document().AddVectorLayer(&index, false), nullptr);
    Document().SetActiveLayer(index);
    Settle();
    Press(Qt::Key_Shift);
    EXPECT_EQ(Tools().modifierMode, kModeStraightLine);
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
    Release(Qt::Key_Shift);
}

TEST_F(OverlayPreviewTest, KeyChangesDuringATwoPointDragRedrawItsLine)
{
    GetCurrentTool()->SelectGradient();
    Drag(20, 20, 120, 23);
    Press(Qt::Key_Shift);
    EXPECT_EQ(DarkLines(), (std::vector<Line>{{20, 20, 120, 20}}));
    Settle();
    Release(Qt::Key_Shift);
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_EQ(DarkLines(), (std::vector<Line>{{20, 20, 120, 23}}));
    Mouse(QEvent::MouseButtonRelease, 120, 23);

    // No drag, no band.
    Settle();
    Press(Qt::Key_Shift);
    Release(Qt::Key_Shift);
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
}

TEST_F(OverlayPreviewTest, BoxesStartOnWholeDocumentPixelsExceptWithThePathTool)
{
    Tools().SetZoomValue(4.0);
    ASSERT_DOUBLE_EQ(View().transform->zoom, 4.0);
    // A view point inside the view, 3/8 of a document pixel off the grid
    // (shape points are rounded to the nearest whole document pixel).
    double dx = 0.0;
    double dy = 0.0;
    View().ViewToDoc(40.0, 30.0, dx, dy);
    dx = std::floor(dx);
    dy = std::floor(dy);
    double vx = 0.0;
    double vy = 0.0;
    View().DocToView(dx + 0.375, dy + 0.375, vx, vy);
    double gx = 0.0;
    double gy = 0.0;
    View().DocToView(dx, dy, gx, gy);
    ASSERT_DOUBLE_EQ(vx - gx, 1.5);
    ASSERT_GE(gx, 0.0);
    ASSERT_GE(gy, 0.0);

    GetCurrentTool()->SelectSelectRect();
    Drag(vx, vy, vx + 40, vy + 20);
    Preview().PreviewRectangle();
    std::vector<Line> lines = DarkLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].x0, static_cast<int>(gx));
    EXPECT_EQ(lines[0].y0, static_cast<int>(gy));
    Mouse(QEvent::MouseButtonRelease, vx + 40, vy + 20);

    GetCurrentTool()->SelectPath();
    Drag(vx, vy, vx + 40, vy + 20);
    Preview().PreviewRectangle();
    lines = DarkLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].x0, static_cast<int>(vx));
    EXPECT_EQ(lines[0].y0, static_cast<int>(vy));
    Mouse(QEvent::MouseButtonRelease, vx + 40, vy + 20);
}

TEST_F(OverlayPreviewTest, NoFillBoxOnAVectorLayerInATurnedView)
{
    int index = 0;
    ASSERT_NE(Document().AddVectorLayer(&index, false), nullptr);
    Document().SetActiveLayer(index);
    View().transform->angle = 0.5;
    GetCurrentTool()->SelectFillRect();
    Settle();
    Preview().PreviewRectangle();
    Preview().PreviewEllipse();
    EXPECT_TRUE(QueuedWholeView());
    EXPECT_TRUE(GetOverlayQueue().IsEmpty());
    EXPECT_FALSE(Tools().CanUseFillShapeHere());
    // A selection rectangle is not bound to the document's axes, whatever
    // fill shape was chosen last (still the rectangle).
    GetCurrentTool()->SelectSelectRect();
    EXPECT_TRUE(Tools().CanUseFillShapeHere());
    Preview().PreviewRectangle();
    EXPECT_FALSE(GetOverlayQueue().IsEmpty());
    // Nor is the polygon fill.
    GetCurrentTool()->SelectFillPolygon();
    EXPECT_TRUE(Tools().CanUseFillShapeHere());
}

}  // namespace overlay_preview_test
} // namespace vorn::test
