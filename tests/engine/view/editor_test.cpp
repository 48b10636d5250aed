// Pointer input through the editor: mouse and pen strokes become one stroke
// with one undo step and the pixels the brush engine draws for the same
// samples; two touch pointers pan and zoom instead of painting.
#include "tests/engine/brush/stroke_rig.h"
#include "tests/engine/view/editor_fixture.h"

#include <cmath>
#include <vector>

namespace vorn::test {
namespace editor_test {

// One input sample for the replayed path. Only the samples added by AddTail set forced, which goes
// straight to the path's AddSample.
struct TFedSample {
    double x;
    double y;
    double pressure;
    bool forced;
};

// The brush engine alone, fed the samples the stroke tool is expected to
// take, with the stroke tool's path settings and draw parameters.
std::uint64_t ReplayChecksum(const CBrushInfo& brush, const std::vector<TFedSample>& samples)
{
    // The rig's canvas has the editor document's size, because its checksum is compared directly
    // with the one taken over the whole active layer.
    TStrokeRig rig(kEditorDocW, kEditorDocH);
    rig.brush = brush;
    rig.renderer.SetRendererType(brush.type);
    rig.params = TStrokeDrawParams();
    // The size is taken at full pressure; the pressure of each sample reaches the path separately
    // through TStrokeSample.
    rig.params.size = brush.PressureSize(1.0);
    rig.params.colour = 0xff000000u;
    rig.params.colour2 = 0xffffffffu;
    rig.params.opacity = brush.alpha;
    rig.Begin();
    TStrokePath& path = rig.path;
    // These values have to stay equal to the ones the stroke tool sets on its own path. If the
    // tool's settings change and these don't, the checksum comparisons fail although the drawing
    // may be right.
    path.allowRepeats = true;
    path.minIntervalMs = 25;
    path.minDistance = 1.0;
    path.windowLength = 0;
    path.spline = true;
    path.smoothNewest = true;
    for (const TFedSample& s : samples) {
        TStrokeSample sample;
        sample.Set(s.x, s.y, s.pressure, 0.0, 0);
        TRect dirty;
        // A segment is drawn only when the path accepts the sample; drawing after a refused one
        // would lay the previous segment down again.
        if (path.AddSample(sample, 1.0, s.forced, false))
            rig.renderer.DrawNewestSegment(path, dirty, rig.params, true);
    }
    return rig.Checksum();
}

// A wavy line with steps well above the input smoothing distance.
std::vector<TFedSample> StrokeLine(double pressureFrom, double pressureTo)
{
    std::vector<TFedSample> line;
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        // The x steps are 14 pixels, far above the path's minimum distance of 1, and the line
        // stays inside the 160 x 128 page: x runs from 20 to 132, y within 22 to 58. With
        // pressures 0.2 to 0.9, sample 4 has t = 0.5 and pressure 0.55.
        line.push_back({20.0 + 14.0 * i, 40.0 + 18.0 * std::sin(i * 0.9), pressureFrom + (pressureTo - pressureFrom) * t,
                        false});
    }
    return line;
}

// The stroke end re-offers the last sample three times (smoothing window 0).
void AddTail(std::vector<TFedSample>& fed, double pressure)
{
    // Copied by value, because push_back may move the vector's storage and leave a reference
    // dangling. The vector must not be empty.
    const TFedSample last = fed.back();
    for (int i = 0; i < 3; ++i)
        fed.push_back({last.x, last.y, pressure, true});
}

TEST_F(EditorTest, MouseStrokeIsOneUndoStepWithTheReplayedPixels)
{
    const std::vector<TFedSample> line = StrokeLine(1.0, 1.0);
    const std::uint64_t blank = LayerChecksum();

    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, line[0].x, line[0].y), 0);
    EXPECT_TRUE(Tools().strokeTool->strokePending);
    for (std::size_t i = 1; i < line.size(); ++i)
        Mouse(QEvent::MouseMove, line[i].x, line[i].y);
    // The release repeats the position of the last move, so it brings no new point of its own; the
    // replay covers the stroke's end with the three samples from AddTail.
    Mouse(QEvent::MouseButtonRelease, line.back().x, line.back().y);

    EXPECT_FALSE(Tools().strokeTool->strokePending);
    EXPECT_EQ(Editor().PressCount(), 0);
    EXPECT_EQ(Editor().PointerCount(), 0);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastRecord().kind, 4);
    EXPECT_EQ(LastRecord().name, "");

    std::vector<TFedSample> fed = line;
    AddTail(fed, 1.0);
    EXPECT_EQ(LayerChecksum(), ReplayChecksum(ToolSettings().brushDefault, fed));
    // Equal checksums alone would also hold if neither side had drawn anything, so the stroke must
    // have left visible pixels.
    EXPECT_GT(CountPaintedPixels(), 100);

    Editor().Undo();
    EXPECT_EQ(LayerChecksum(), blank);
    // Redo has to restore the exact pixels of the stroke, so the result is compared with the
    // replay again and not merely with the blank page.
    Editor().Redo();
    EXPECT_EQ(LayerChecksum(), ReplayChecksum(ToolSettings().brushDefault, fed));
}

TEST_F(EditorTest, PenStrokeTakesTabletPressureAndStartsAtZero)
{
    const std::vector<TFedSample> line = StrokeLine(0.2, 0.9);
    Pen(QEvent::TabletPress, line[0].x, line[0].y, line[0].pressure);
    for (std::size_t i = 1; i < line.size(); ++i)
        Pen(QEvent::TabletMove, line[i].x, line[i].y, line[i].pressure);
    // The lift is sent with pressure 0 at the last position, which is why the replay's tail below
    // uses 0 and not the line's final 0.9.
    Pen(QEvent::TabletRelease, line.back().x, line.back().y, 0.0);

    EXPECT_FALSE(Tools().strokeTool->strokePending);
    EXPECT_EQ(Editor().PressCount(), 0);
    ASSERT_EQ(History().count, 1);
    EXPECT_EQ(LastRecord().name, "");

    // The first pen sample of a stroke carries pressure 0; the mouse route
    // stands aside while the pen is down; the lift ends with pressure 0.
    std::vector<TFedSample> fed = line;
    fed[0].pressure = 0.0;
    AddTail(fed, 0.0);
    EXPECT_EQ(LayerChecksum(), ReplayChecksum(ToolSettings().brushDefault, fed));

    // A pressure-blind replay differs, so the pressure did reach the dabs.
    std::vector<TFedSample> flat = fed;
    for (TFedSample& s : flat)
        s.pressure = 1.0;
    EXPECT_NE(LayerChecksum(), ReplayChecksum(ToolSettings().brushDefault, flat));
}

TEST_F(EditorTest, LargeBrushTakesTheMouseRouteWhilePenSamplesStandAside)
{
    // A brush of size 120 makes the controller take its samples from the mouse events. The tablet
    // sample sent between press and move must then leave the stroke's sample count at 1.
    ToolSettings().brushDefault.SetSizeParams(120.0, false, false, 0.0);
    EXPECT_TRUE(Tools().UseMouseSamples());
    bool ended = false;
    Mouse(QEvent::MouseButtonPress, 30, 30);
    EXPECT_EQ(Tools().OnTabletEvent(60, 60, 0.5, 1.0, ended), 0);
    EXPECT_EQ(ToolSettings().stroke.Count(), 1);
    Mouse(QEvent::MouseMove, 40, 34);
    EXPECT_EQ(ToolSettings().stroke.Count(), 2);
    Mouse(QEvent::MouseButtonRelease, 40, 34);
    EXPECT_EQ(History().count, 1);
}

TEST_F(EditorTest, SecondPressDropsThePendingStroke)
{
    const std::uint64_t blank = LayerChecksum();
    Mouse(QEvent::MouseButtonPress, 30, 30);
    Mouse(QEvent::MouseMove, 60, 50);
    Mouse(QEvent::MouseMove, 90, 40);
    // Makes sure the pending stroke has already changed the layer; otherwise the blank checksum at
    // the end would prove nothing.
    ASSERT_NE(LayerChecksum(), blank);

    // A press without the release in between (a lost release).
    Mouse(QEvent::MouseButtonPress, 100, 100);
    // Settles whatever the second press left pending. The layer must be blank again with no undo
    // record, so neither the first stroke nor the lone press is kept.
    Tools().FinishPending();
    EXPECT_EQ(LayerChecksum(), blank);
    EXPECT_EQ(History().count, 0);
    EXPECT_FALSE(Tools().strokeTool->strokePending);
}

TEST_F(EditorTest, RightButtonErasesUnlessItPicksColours)
{
    // Drags in eight equal moves between press and release. From (80, 20) to (80, 100) the moves
    // are 10 pixels apart.
    const auto drag = [this](double x0, double y0, double x1, double y1, Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, x0, y0, button);
        for (int i = 1; i <= 8; ++i)
            Mouse(QEvent::MouseMove, x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8, button);
        Mouse(QEvent::MouseButtonRelease, x1, y1, button);
    };
    drag(20, 60, 140, 60, Qt::LeftButton);
    const int painted = CountPaintedPixels();
    ASSERT_GT(painted, 500);

    GetEngineContext()->settings->rightSpoit = true;
    // This vertical drag crosses the painted line at (80, 60). With colour picking on, it may
    // neither change pixels nor add an undo step; the same drag below, with picking off, must do
    // both.
    drag(80, 20, 80, 100, Qt::RightButton);
    EXPECT_EQ(CountPaintedPixels(), painted);
    EXPECT_EQ(History().count, 1);

    GetEngineContext()->settings->rightSpoit = false;
    drag(80, 20, 80, 100, Qt::RightButton);
    EXPECT_LT(CountPaintedPixels(), painted);
    EXPECT_EQ(History().count, 2);
}

TEST_F(EditorTest, TwoTouchPointersPinchZoomAboutTheirCentroid)
{
    const double zoom = View().transform->zoom;
    Touch(Qt::TouchPointPressed, 1, 60, 60);
    Touch(Qt::TouchPointPressed, 2, 80, 60);
    EXPECT_TRUE(Editor().IsGesture());
    EXPECT_EQ(Editor().shiftX, 0.0);
    EXPECT_EQ(Editor().pinchRatio, 1.0);
    double startDocX = 0.0;
    double startDocY = 0.0;
    // Remembers the document point under the starting centroid, (60 + 80) / 2 = 70, to check later
    // that it travelled with the fingers.
    View().ViewToDoc(70, 60, startDocX, startDocY);

    // The second finger moves away: distance 20 -> 40, centroid 70 -> 80.
    Touch(Qt::TouchPointMoved, 2, 100, 60);
    EXPECT_DOUBLE_EQ(Editor().pinchRatio, 2.0);
    EXPECT_DOUBLE_EQ(Editor().shiftX, 10.0);
    // The preview leaves the view state as it was.
    EXPECT_EQ(View().transform->zoom, zoom);

    // Lifting one finger is enough to apply the previewed zoom and shift to the view.
    Touch(Qt::TouchPointReleased, 2, 100, 60);
    EXPECT_DOUBLE_EQ(View().transform->zoom, zoom * 2.0);
    double docX = 0.0;
    double docY = 0.0;
    View().ViewToDoc(80, 60, docX, docY);
    // The point that was under view x 70 must now be under 80. The tolerance is one view pixel,
    // which is half a document pixel at zoom 2.
    EXPECT_NEAR(docX, startDocX, 1.0 / View().transform->zoom);
    EXPECT_NEAR(docY, startDocY, 1.0 / View().transform->zoom);
    EXPECT_EQ(Editor().gestureActive, 0);

    // The finger still down after the gesture must not begin a stroke, so its release leaves no
    // paint and no undo record.
    Touch(Qt::TouchPointReleased, 1, 60, 60);
    EXPECT_EQ(Editor().PointerCount(), 0);
    EXPECT_EQ(CountPaintedPixels(), 0);
    EXPECT_EQ(History().count, 0);
}

TEST_F(EditorTest, TwoTouchPointersMovingTogetherPanWithoutZoom)
{
    Touch(Qt::TouchPointPressed, 7, 50, 50);
    Touch(Qt::TouchPointPressed, 8, 90, 70);
    double startDocX = 0.0;
    double startDocY = 0.0;
    View().ViewToDoc(70, 60, startDocX, startDocY);
    Touch(Qt::TouchPointMoved, 7, 30, 40);
    Touch(Qt::TouchPointMoved, 8, 70, 60);
    // Checked only after both fingers have moved, since the distance differs in between. Before
    // and after, the fingers are 40 apart in x and 20 in y, so the ratio returns to 1.
    EXPECT_DOUBLE_EQ(Editor().pinchRatio, 1.0);
    Touch(Qt::TouchPointReleased, 7, 30, 40);
    EXPECT_DOUBLE_EQ(View().transform->zoom, 1.0);
    double docX = 0.0;
    double docY = 0.0;
    // The centroid went from (70, 60) to (50, 50), so the document point first seen at (70, 60) is
    // looked up there.
    View().ViewToDoc(50, 50, docX, docY);
    EXPECT_NEAR(docX, startDocX, 1.0);
    EXPECT_NEAR(docY, startDocY, 1.0);
    EXPECT_EQ(CountPaintedPixels(), 0);
}

TEST_F(EditorTest, PinchBeyondTheZoomTableStopsAtItsLastStep)
{
    Touch(Qt::TouchPointPressed, 1, 79, 60);
    Touch(Qt::TouchPointPressed, 2, 80, 60);
    // The distance grows from 1 to 79 + 1 = 80, a ratio of 80, and the zoom must end on the
    // table's last entry instead of following it.
    Touch(Qt::TouchPointMoved, 2, 159, 60);
    Touch(Qt::TouchPointReleased, 2, 159, 60);
    const std::vector<double>& steps = View().transform->ZoomSteps();
    EXPECT_DOUBLE_EQ(View().transform->zoom, steps.back());
}

TEST_F(EditorTest, TouchAndButtonsNeverMixAndExclusivePointersBlockPresses)
{
    Touch(Qt::TouchPointPressed, 3, 40, 40);
    // A press returns 0 whether or not it is taken, so the pointer count and HasPointer show that
    // the mouse was turned away.
    EXPECT_EQ(Mouse(QEvent::MouseButtonPress, 50, 50), 0);
    EXPECT_EQ(Editor().PointerCount(), 1);
    EXPECT_FALSE(Editor().HasPointer(kMousePointerId));
    Touch(Qt::TouchPointReleased, 3, 40, 40);

    EXPECT_EQ(Editor().OnPointerPress(10, 10, 1.0, 5, kPointerExclusive), 0);
    // While exclusive pointer 5 is down, the touch press of 6 must not be entered; the count stays
    // at 1 until 5 is removed.
    EXPECT_EQ(Editor().OnPointerPress(20, 20, 1.0, 6, kPointerTouch), 0);
    EXPECT_EQ(Editor().PointerCount(), 1);
    Editor().RemovePointer(5);
    EXPECT_EQ(Editor().PointerCount(), 0);
}

TEST_F(EditorTest, PointerButtonsAndTableQueries)
{
    struct TRow {
        int kind;
        int button;
    };
    const TRow rows[] = {{kPointerButton, 1}, {kPointerRightButton, 2}, {kPointerMiddle, 4}, {kPointerTouch, 0},
                         {kPointerOther, 0}};
    int id = 10;
    for (const TRow& row : rows) {
        // Entries go straight into the pointer list, bypassing the press rules, so that kinds
        // which refuse each other can stand side by side. They get ids 10 to 14.
        Editor().pointers.push_back(TPointerEntry{});
        Editor().pointers.back().id = id;
        Editor().pointers.back().kind = row.kind;
        EXPECT_EQ(Editor().GetPointerButton(id), row.button) << "kind " << row.kind;
        ++id;
    }
    GetEngineContext()->SetDefaultPointerButton(1);
    // Id 99 is not in the list, so the answer falls back to the context's default button, set to 1
    // just above.
    EXPECT_EQ(Editor().GetPointerButton(99), 1);
    EXPECT_EQ(Editor().LastPointerId(), 14);
    Editor().RemovePointer(12);
    EXPECT_EQ(Editor().PointerCount(), 4);
    // Removal closes the gap and keeps the order: 12 stood at index 2, and 13 moves into its
    // place.
    EXPECT_EQ(Editor().pointers[2].id, 13);
    EXPECT_TRUE(Editor().HasTouchPointer());
    EXPECT_EQ(Editor().MsSincePointerTime(99), 0);
}

TEST_F(EditorTest, NewDocumentKeepsTheResolutionRule)
{
    // The call returns the resolution in use: 0 asks for the default of 600, while 350 is kept as
    // given. A return of 0 means the document was refused.
    EXPECT_EQ(Editor().NewDocument(40, 30, 1, 0), 600);
    EXPECT_EQ(Document().width, 40);
    EXPECT_EQ(Layer().kind, kLayer8bpp);
    EXPECT_EQ(Editor().NewDocument(40, 30, 0, 350), 350);
    EXPECT_EQ(Layer().kind, kLayer1bpp);
    // A refused size leaves the document as it was.
    EXPECT_EQ(Editor().NewDocument(0, 30, 2, 300), 0);
    EXPECT_EQ(Document().width, 40);
}

TEST_F(EditorTest, StrokesClearTheCompositeCacheOfTheirTilesAndRedrawThem)
{
    // The 160 x 128 canvas is two cache tiles side by side.
    CMangaDocument& doc = Document();
    ASSERT_EQ(doc.compositeCache.tilesAcross, 2);
    ASSERT_EQ(doc.compositeCache.tilesDown, 1);
    const auto validAll = [&] {
        // Both tiles are marked valid by hand, so a tile found invalid afterwards was cleared by
        // the input that followed.
        doc.compositeValid.assign(2, true);
        doc.compositeCacheEnabled = 1;
    };
    validAll();
    // Emptied first, so that the pending paint bounds read below come from this stroke alone.
    View().patches.Clear();
    // Nine samples from (20, 40) to (100, 40), all left of x 128.
    for (int i = 0; i <= 8; ++i)
        Mouse(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, 20 + 10 * i, 40 + (i % 2) * 8);
    Mouse(QEvent::MouseButtonRelease, 100, 40);
    EXPECT_NE(Layer().store32.GetPixel(100, 40) >> 24, 0u);
    EXPECT_FALSE(doc.compositeValid[0]);
    // The stroke ends at x 100 with a 9 pixel pen, well short of the tile border at 128, so the
    // right tile must stay valid.
    EXPECT_TRUE(doc.compositeValid[1]);
    TRect shown;
    ASSERT_TRUE(Editor().PendingPaintBounds(shown));
    EXPECT_TRUE(shown.Contains(20, 40));
    EXPECT_TRUE(shown.Contains(100, 40));

    // A stroke dropped before its end puts the pixels back: the cache must
    // not keep the half-drawn stroke either.
    Mouse(QEvent::MouseButtonPress, 140, 30);
    Mouse(QEvent::MouseMove, 150, 60);
    ASSERT_TRUE(Tools().strokeTool->strokePending);
    // Marked valid again after the stroke has drawn, so the check covers the clearing done by
    // FinishPending itself and not that of the earlier moves. The stroke lies at x 140 to 150, so
    // only the right tile may be cleared.
    validAll();
    Tools().FinishPending();
    EXPECT_TRUE(doc.compositeValid[0]);
    EXPECT_FALSE(doc.compositeValid[1]);
    doc.compositeCacheEnabled = 0;
}

}  // namespace editor_test
} // namespace vorn::test
