// The path tool on a vector layer through the editor: vertex removal limits,
// constrained vertex drags, bending a stroke, adding a vertex on a segment,
// the rubber band, and the turned view that refuses anchor drags.
#include "tests/engine/view/editor_fixture.h"

#include "engine/document/vector_object.h"
#include "engine/support/overlay_queue.h"

#include <cmath>
#include <string>
#include <vector>

namespace vorn::test {
namespace vector_anchor_tool_test {

// Drives the path tool with simulated mouse and key events and checks the resulting points, the
// history records and the view's edit state. The fixture gives each test an active vector layer
// and the path tool in sub-mode 0; a test that needs another sub-mode sets pathSub afterwards.
// Objects are put straight into the layer and leave no history record, so a count of 1 means that
// the gesture itself recorded one step. Most gestures go through Drag, while hit testing is also
// asked directly.
constexpr double kPi = 3.14159265358979323846;

class VectorAnchorToolTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        int index = -1;
        ASSERT_NE(Document().AddVectorLayer(&index, false), nullptr);
        Document().SetActiveLayer(index);
        GetCurrentTool()->SelectPath();
        GetCurrentTool()->pathSub = 0;
    }

    // The index -1 puts the new object at the end, so objects are numbered from 0 in the order
    // they are added. A stroke keeps its vertices in strokePoints with a pressure, the other kinds
    // keep theirs in points, and a test has to read back the list that fits the kind.
    CMangaVectorObject& AddPoints(int kind, const std::vector<TPointD>& points)
    {
        CMangaVectorObject* object = Layer().objects.InsertNew(-1);
        object->SetDocument(&Document());
        if (kind == kVectorStroke) {
            for (const TPointD& p : points)
                object->strokePoints.push_back(TPressurePoint{p.x, p.y, 0.5});
        } else {
            for (const TPointD& p : points)
                object->points.Push(p);
        }
        object->kind = kind;
        return *object;
    }

    // The first move has no button down, so the tool hovers over the start point before the press
    // arrives. The result is what the release returned; the results of the earlier events are
    // dropped.
    int Drag(double x0, double y0, double x1, double y1)
    {
        Mouse(QEvent::MouseMove, x0, y0);
        Mouse(QEvent::MouseButtonPress, x0, y0);
        Mouse(QEvent::MouseMove, x1, y1, Qt::LeftButton);
        return Mouse(QEvent::MouseButtonRelease, x1, y1);
    }

    // With no record the name is empty, so a gesture that recorded nothing fails the name
    // comparison instead of reading a record that does not exist.
    std::string LastName() { return History().count > 0 ? LastRecord().name : std::string(); }
};

// A polygon keeps at least 3 vertices, a stroke or a line at least 2. A polygon of 4 drops to 3
// with one record, while a polygon of 3 stays as it is and records nothing.
TEST_F(VectorAnchorToolTest, CtrlClickRemovesAVertexOnlyAboveTheKindsMinimum)
{
    struct TRow {
        int kind;
        int count;
        int left;
    };
    const TRow rows[] = {{kVectorPolygon, 3, 3}, {kVectorPolygon, 4, 3}, {kVectorStroke, 2, 2},
                         {kVectorStroke, 3, 2},  {kVectorLine, 3, 2}};
    const std::vector<TPointD> corners = {{20, 20}, {100, 20}, {100, 90}, {20, 90}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.kind * 10 + row.count);
        // Each row needs an empty layer and an empty history, so the fixture is rebuilt by hand.
        // References into the old layer must not be used past this point.
        TearDown();
        SetUp();
        // The row takes the first corners of the list. Every row has at least two, so the clicked
        // corner (100, 20) is always vertex 1.
        CMangaVectorObject& object =
            AddPoints(row.kind, std::vector<TPointD>(corners.begin(), corners.begin() + row.count));
        Press(Qt::Key_Control);
        Mouse(QEvent::MouseMove, 100, 20);
        Mouse(QEvent::MouseButtonPress, 100, 20);
        Mouse(QEvent::MouseButtonRelease, 100, 20);
        Release(Qt::Key_Control);
        const int left = row.kind == kVectorStroke ? static_cast<int>(object.strokePoints.size())
                                                   : static_cast<int>(object.points.Size());
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(History().count, row.count > row.left ? 1 : 0);
        if (row.count > row.left) {
            EXPECT_EQ(LastName(), "Remove Vertex");
            Editor().Undo();
            // Looked up again by index, so the check does not rely on the undo keeping the same
            // object alive.
            const CMangaVectorObject& restored = *Layer().objects.Get(0);
            EXPECT_EQ(row.kind == kVectorStroke ? restored.strokePoints.size() : restored.points.Size(),
                      static_cast<std::size_t>(row.count));
        }
    }
}

// The drag is (10, 3). X is the longer axis, so the vertex ends at (70, 90) and the 3 pixels in y
// are dropped.
TEST_F(VectorAnchorToolTest, ShiftDragKeepsTheLongerAxisAndUndoPutsTheVertexBack)
{
    CMangaVectorObject& object = AddPoints(kVectorPolygon, {{20, 20}, {100, 20}, {60, 90}});
    Press(Qt::Key_Shift);
    const int flags = Drag(60, 90, 70, 93);
    Release(Qt::Key_Shift);
    EXPECT_EQ(flags & 0x11, 0x11);
    EXPECT_DOUBLE_EQ(object.points[2].x, 70);
    EXPECT_DOUBLE_EQ(object.points[2].y, 90);
    EXPECT_EQ(LastName(), "Anchor (Move)");
    // The whole drag makes a single record, which is why one undo is enough to bring x back to 60.
    EXPECT_EQ(History().count, 1);
    Editor().Undo();
    const CMangaVectorObject& restored = *Layer().objects.Get(0);
    EXPECT_DOUBLE_EQ(restored.points[2].x, 60);
}

TEST_F(VectorAnchorToolTest, TheDraggedVertexOfAFrameIsHighlightedUntilTheRelease)
{
    AddPoints(kVectorFrame, {{20, 20}, {100, 30}, {90, 90}, {30, 80}});
    // Far above the frame, on the vertical line through its third vertex.
    const auto marked = [&]() { return Layer().vectorViewImage.ConstGetPixel(90, 4) >> 24 != 0; };
    View().Redraw();
    EXPECT_FALSE(marked());
    Mouse(QEvent::MouseMove, 90, 90);
    Mouse(QEvent::MouseButtonPress, 90, 90);
    EXPECT_EQ(View().vectorEditActive, 1);
    // Anchors are counted from 0, so (90, 90) is number 2; -1 after the release means that none is
    // selected.
    EXPECT_EQ(View().selectedAnchor, 2);
    EXPECT_TRUE(marked());
    Mouse(QEvent::MouseMove, 92, 91, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 92, 91);
    EXPECT_EQ(View().vectorEditActive, 0);
    EXPECT_EQ(View().selectedAnchor, -1);
    // The vertex now lies at x = 92, so a highlight left behind would be in that column and the
    // old probe at 90 could miss it.
    EXPECT_FALSE(Layer().vectorViewImage.ConstGetPixel(92, 4) >> 24 != 0);
    EXPECT_EQ(LastName(), "Anchor (Move)");
}

// Point 2 moves by the full 10 pixels, its neighbours by a sine weight, and the ends stay. The
// weights differ on the two sides: 40 becomes about 47.07 and 80 about 88.66. Pressure must not
// change.
TEST_F(VectorAnchorToolTest, DraggingAnInteriorPointBendsTheStrokeWithSineWeights)
{
    CMangaVectorObject& object =
        AddPoints(kVectorStroke, {{20, 60}, {40, 60}, {60, 60}, {80, 60}, {100, 60}});
    // In sub-mode 3 dragging a point reshapes the whole object, and the record is named a
    // transform instead of an anchor move.
    GetCurrentTool()->pathSub = 3;
    Drag(60, 60, 70, 60);
    EXPECT_EQ(LastName(), "Transform (Stroke)");
    const double expected[] = {20, 40 + std::sin(kPi / 4) * 10, 70, 80 + std::sin(kPi / 3) * 10, 100};
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(object.strokePoints[j].x, expected[j], 1e-9) << j;
        EXPECT_DOUBLE_EQ(object.strokePoints[j].pressure, 0.5) << j;
    }
}

// The pivot is (20, 60). The end's offset goes from (40, 0) to (0, 20), a quarter turn at half
// size, so the middle point's offset (20, 0) becomes (0, 10) and the point lands on (20, 70).
TEST_F(VectorAnchorToolTest, DraggingAnEndPointTurnsAndScalesAboutTheOtherEnd)
{
    CMangaVectorObject& object = AddPoints(kVectorLine, {{20, 60}, {40, 60}, {60, 60}});
    GetCurrentTool()->pathSub = 3;
    // The end goes from 40 px right of the pivot to 20 px below it.
    Drag(60, 60, 20, 80);
    EXPECT_EQ(LastName(), "Transform (Line)");
    EXPECT_NEAR(object.points[1].x, 20, 1e-9);
    EXPECT_NEAR(object.points[1].y, 70, 1e-9);
    EXPECT_NEAR(object.points[2].y, 80, 1e-9);
}

// On the grid (57, 43) rounds to (60, 40). A drawing guide without grid snapping must leave the
// pointer position alone, both for a moved vertex and for a turned line end.
TEST_F(VectorAnchorToolTest, StrokePointsFollowTheGridOnlyWhileGridSnappingIsOn)
{
    struct TRow {
        const char* name;
        int kind;
        int pathSub;
        int gridSnap;
        int snapKind;
        TPointD expected;
    };
    // A 10-pixel grid; the pointer ends at (57, 43).
    const TRow rows[] = {
        {"stroke vertex, grid snapping", kVectorStroke, 0, 1, kSnapOff, {60, 40}},
        {"stroke vertex, a drawing guide only", kVectorStroke, 0, 0, kSnapParallel, {57, 43}},
        {"stroke vertex, no snapping", kVectorStroke, 0, 0, kSnapOff, {57, 43}},
        {"line end turned, grid snapping", kVectorLine, 3, 1, kSnapOff, {60, 40}},
        {"line end turned, a drawing guide only", kVectorLine, 3, 0, kSnapRadial, {57, 43}},
    };
    const TPixelGridShown grid(10, 1);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // Fetched after SetUp, because the rebuilt fixture may have a different settings object.
        TSnapSettings& snap = *Tools().SnapSettings();
        snap.gridSnap = row.gridSnap;
        snap.snapKind = row.snapKind;
        CMangaVectorObject& object = AddPoints(row.kind, {{20, 60}, {40, 60}, {60, 60}});
        GetCurrentTool()->pathSub = row.pathSub;
        Drag(60, 60, 57, 43);
        const TPointD end = row.kind == kVectorStroke
                                ? TPointD{object.strokePoints[2].x, object.strokePoints[2].y}
                                : object.points[2];
        EXPECT_NEAR(end.x, row.expected.x, 1e-9);
        EXPECT_NEAR(end.y, row.expected.y, 1e-9);
        // Switched off again so that snapping cannot leak into the next row. The checks above are
        // EXPECTs, which do not leave the loop, so this is reached even when one fails.
        snap.gridSnap = 0;
        snap.snapKind = kSnapOff;
    }
}

// The click is 2 pixels below the segment. Its foot point is (50, 60), which goes between the two
// ends as vertex 1.
TEST_F(VectorAnchorToolTest, AddingOnASegmentInsertsTheFootPoint)
{
    CMangaVectorObject& object = AddPoints(kVectorLine, {{20, 60}, {100, 60}});
    GetCurrentTool()->pathSub = 1;
    Mouse(QEvent::MouseMove, 50, 62);
    Mouse(QEvent::MouseButtonPress, 50, 62);
    Mouse(QEvent::MouseButtonRelease, 50, 62);
    ASSERT_EQ(object.points.Size(), 3u);
    EXPECT_NEAR(object.points[1].x, 50, 1.0);
    EXPECT_NEAR(object.points[1].y, 60, 1.0);
    EXPECT_EQ(LastName(), "Anchor (Add)");
}

// (60, 20) is vertex 1 of the first triangle. With both objects selected the hit is reported on
// the object only; with one selected the same position gives the vertex.
TEST_F(VectorAnchorToolTest, TwoSelectedObjectsMoveTogetherInsteadOfAVertex)
{
    AddPoints(kVectorPolygon, {{20, 20}, {60, 20}, {40, 50}});
    AddPoints(kVectorPolygon, {{90, 20}, {130, 20}, {110, 50}});
    Layer().objects.SetSelected(0, true);
    Layer().objects.SetSelected(1, true);
    TAnchorHit hit;
    EXPECT_TRUE(Tools().shapeTools->HitTestAnchor(60, 20, hit));
    EXPECT_EQ(hit.anchorHit, 0);
    EXPECT_EQ(hit.objectHit, 1);
    Layer().objects.SelectOnly(0);
    EXPECT_TRUE(Tools().shapeTools->HitTestAnchor(60, 20, hit));
    EXPECT_EQ(hit.anchorHit, 1);
    EXPECT_EQ(hit.anchorIndex, 1);
}

// The pointer position comes from DocToView, since in the turned view document and view
// coordinates no longer agree. The hover must still find the vertex, but the drag must change
// neither the points nor the history.
TEST_F(VectorAnchorToolTest, ATurnedViewStillHoversButMovesNoAnchor)
{
    CMangaVectorObject& object = AddPoints(kVectorPolygon, {{20, 20}, {100, 20}, {60, 90}});
    View().transform->SetAngle(kPi / 2);
    double vx = 0.0;
    double vy = 0.0;
    View().DocToView(60, 90, vx, vy);
    Mouse(QEvent::MouseMove, vx, vy);
    EXPECT_EQ(Tools().anchorHitRecord.anchorHit, 1);
    Drag(vx, vy, vx + 10, vy + 10);
    EXPECT_DOUBLE_EQ(object.points[2].x, 60);
    EXPECT_DOUBLE_EQ(object.points[2].y, 90);
    EXPECT_EQ(History().count, 0);
}

// The band runs from (10, 10) to (50, 50). It encloses the first triangle, which spans 20 to 40 by
// 20 to 35, and the second lies wholly outside.
TEST_F(VectorAnchorToolTest, ARubberBandOnEmptySpaceSelectsTheObjectsItHolds)
{
    AddPoints(kVectorPolygon, {{20, 20}, {40, 20}, {30, 35}});
    AddPoints(kVectorPolygon, {{100, 80}, {130, 80}, {115, 110}});
    // If the object started out selected, the check after the release would prove nothing.
    ASSERT_FALSE(Layer().objects.IsSelected(0));
    Mouse(QEvent::MouseMove, 10, 10);
    Mouse(QEvent::MouseButtonPress, 10, 10);
    // Emptied after the press, so lines found later can only come from the drag.
    GetOverlayQueue().Clear();
    Mouse(QEvent::MouseMove, 50, 50, Qt::LeftButton);
    EXPECT_FALSE(GetOverlayQueue().lines.empty()) << "the band shows while dragging";
    const int flags = Mouse(QEvent::MouseButtonRelease, 50, 50);
    EXPECT_EQ(flags, 0) << "the tool redraws the canvas itself";
    EXPECT_TRUE(Layer().objects.IsSelected(0));
    EXPECT_FALSE(Layer().objects.IsSelected(1));
}

} // namespace vector_anchor_tool_test
} // namespace vorn::test
