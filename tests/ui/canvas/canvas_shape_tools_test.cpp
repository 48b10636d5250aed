// Shape tools in the canvas window, driven with real mouse and key events:
// the rubber band shown during the drag and the pixels or mask committed at
// the release cover the same box, each drag is one undo step under its
// English name, and a locked layer records nothing.
#include "canvas_events_fixture.h"

#include "tests/support/artifacts.h"

#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace canvas_shape_tools_test {

// Drags and clicks the shape tools through real window events and compares three things: the
// rubber band in the overlay queue, the pixels or selection mask left behind, and the undo
// history. All of them are reduced to bounding boxes in document pixels, so a shape is checked by
// its extent and not by its outline. The fixture sets the shared tool settings to plain values
// first, because options such as square, round or from the centre would change the box a drag
// gives.
struct Box {
    // The sides start inside out, so the first add sets all four: after add(5, 7) the box is 5..5
    // by 7..7. Right and bottom name the last point inside, not the one after it.
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -(1 << 30);
    int bottom = -(1 << 30);
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool empty() const { return right < left; }
};

class CanvasShapeToolsTest : public canvas_events_fixture::CanvasEventsTest {
protected:
    void SetUp() override
    {
        releaseKeys();
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.ResetColors();
        tools.transparentColor = false;
        // Without smoothing there are no faint edge pixels, which paintedBox would count like full
        // ones.
        tools.fillAA = tools.selectAA = false;
        tools.fillSquare = tools.fillFromCentre = tools.selectSquare = tools.selectFromCentre = false;
        tools.fillRound = tools.selectRound = false;
        tools.fillAlpha = 255;
        tools.strokeShape = vorn::kStrokeFreehand;
        // A failed ASSERT inside openDocument leaves just that function; this wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(openDocument(240, 160, 300, 220));
    }
    void TearDown() override
    {
        // The current tool and the stroke shape are shared by the whole program and would carry
        // over into the next test.
        vorn::GetCurrentTool()->Clear();
        vorn::GetEngineContext()->tools->strokeShape = vorn::kStrokeFreehand;
        releaseKeys();
    }

    // Steps that undo would take back (undone ones left out).
    int steps()
    {
        const vorn::CMangaHistory& h = history();
        // The offset takes undone steps off the count: a count of 1 with an offset of -1 gives 0,
        // so the next drag still reads as one more.
        return h.count + h.undoOffset;
    }
    // A drag between document points; returns the rubber band shown at its
    // last move, in document pixels.
    Box drag(double x0, double y0, double x1, double y1)
    {
        const QPoint a = at(x0, y0);
        const QPoint b = at(x1, y1);
        mouse(QEvent::MouseMove, a, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, a);
        // A stop halfway, so the drag is already under way when the last move is measured.
        mouse(QEvent::MouseMove, (a + b) / 2);
        // Drops the shapes queued by earlier moves; otherwise the box would also take in the band
        // at the halfway point.
        vorn::GetOverlayQueue().Clear();
        mouse(QEvent::MouseMove, b);
        Box band;
        const vorn::TOverlayQueue& queue = vorn::GetOverlayQueue();
        // Rectangles and ellipses are queued in different lists, but both give two corner points.
        // They are read before the release, while the band is still the one from the last move.
        for (const auto* shapes : {&queue.lines, &queue.ellipses})
            for (const vorn::TOverlayShape& s : *shapes) {
                band.add(s.x0, s.y0);
                band.add(s.x1, s.y1);
            }
        mouse(QEvent::MouseButtonRelease, b);
        // With no band the sides still hold their starting values, which must not go through the
        // view transform.
        if (band.empty())
            return band;
        double l = 0, t = 0, r = 0, btm = 0;
        window.editor().View()->ViewToDoc(band.left, band.top, l, t);
        window.editor().View()->ViewToDoc(band.right, band.bottom, r, btm);
        Box inDoc;
        inDoc.add(static_cast<int>(l), static_cast<int>(t));
        inDoc.add(static_cast<int>(r), static_cast<int>(btm));
        return inDoc;
    }
    Box paintedBox()
    {
        Box box;
        // Scans the whole active layer; the top byte of a pixel is its alpha, and any value above
        // zero counts as painted.
        for (int y = 0; y < doc().height; ++y)
            for (int x = 0; x < doc().width; ++x)
                if ((layer().store32.GetPixel(x, y) >> 24) != 0)
                    box.add(x, y);
        return box;
    }
    Box maskBox()
    {
        Box box;
        // The mask is read without a null check, so the document must have one even when nothing
        // is selected, as after the undo in the rubber band test.
        const vorn::CMangaSelection* mask = doc().CurrentSelectionMask();
        for (int y = 0; y < doc().height; ++y)
            for (int x = 0; x < doc().width; ++x)
                if (mask->mask.GetPixel(x, y) != 0)
                    box.add(x, y);
        return box;
    }
};

TEST_F(CanvasShapeToolsTest, TheCommittedShapeCoversTheRubberBandAsOneStep)
{
    struct TRow {
        const char* step;
        std::function<void()> choose;
        bool selection;
    };
    const TRow rows[] = {
        {"Fill (Rect)", [] { vorn::GetCurrentTool()->SelectFillRect(); }, false},
        {"Fill (Ellipse)", [] { vorn::GetCurrentTool()->SelectFillEllipse(); }, false},
        {"Select (Rect)", [] { vorn::GetCurrentTool()->SelectSelectRect(); }, true},
        {"Select (Ellipse)", [] { vorn::GetCurrentTool()->SelectSelectEllipse(); }, true},
    };
    // The rows share one document. Each ends with an undo, so the next starts with an empty layer
    // and an empty mask.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.step);
        row.choose();
        const int before = steps();
        const Box band = drag(40, 30, 120, 90);
        ASSERT_FALSE(band.empty()) << "a rubber band is shown while dragging";
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastStep(), row.step);
        const Box done = row.selection ? maskBox() : paintedBox();
        ASSERT_FALSE(done.empty());
        EXPECT_NEAR(done.left, band.left, 1);
        EXPECT_NEAR(done.top, band.top, 1);
        // The band runs along the edge after the last pixel, drawn two
        // pixels wide (a dark line and a light one beside it).
        EXPECT_NEAR(done.right + 1, band.right, 1);
        // For example, a last row of 89 plus one is 90, which allows a band edge from 89 to 91.
        EXPECT_NEAR(done.bottom + 1, band.bottom, 1);
        if (row.step == std::string("Fill (Rect)")) {
            const QString folder = test_support::artifactsFolder();
            QDir().mkpath(folder);
            window.grab().save(QDir(folder).filePath(QStringLiteral("canvas_fill_rect.png")));
        }
        window.undo();
        EXPECT_TRUE(paintedBox().empty());
        EXPECT_TRUE(maskBox().empty());
    }
}

TEST_F(CanvasShapeToolsTest, APolygonClickedOutAndDoubleClickedIsOneFill)
{
    vorn::GetCurrentTool()->SelectFillPolygon();
    for (const QPoint p : {at(30, 30), at(130, 30)}) {
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p);
        mouse(QEvent::MouseButtonRelease, p);
    }
    const QPoint last = at(80, 110);
    // A double click reaches a window as press, release, double click, release, so the last corner
    // first arrives as an ordinary click.
    mouse(QEvent::MouseMove, last, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, last);
    mouse(QEvent::MouseButtonRelease, last);
    mouse(QEvent::MouseButtonDblClick, last);
    mouse(QEvent::MouseButtonRelease, last);
    // One step in all: the clicks that set the corners record nothing of their own.
    EXPECT_EQ(history().count, 1);
    EXPECT_EQ(lastStep(), "Fill (Polygon)");
    const Box box = paintedBox();
    EXPECT_NEAR(box.left, 30, 1);
    EXPECT_NEAR(box.right, 130, 1);
    EXPECT_NEAR(box.bottom, 110, 1);
}

TEST_F(CanvasShapeToolsTest, ShiftDraggedLineOfThePenSnapsToTheHorizontal)
{
    vorn::GetCurrentTool()->SelectDot();
    vorn::GetEngineContext()->tools->strokeShape = vorn::kStrokeLine;
    const QPoint a = at(30, 60);
    // Four document pixels lower than the start, so a line that did not snap would span about five
    // rows.
    const QPoint b = at(150, 64);
    mouse(QEvent::MouseMove, a, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, a);
    // Shift goes down after the button, so it acts on a stroke already begun, and it is let go
    // after the release has committed the line.
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, b);
    mouse(QEvent::MouseButtonRelease, b);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(lastStep(), "Brush (Shape)");
    const Box box = paintedBox();
    // A difference of 2 allows three rows; the unsnapped drop of 4 would fail.
    EXPECT_LE(box.bottom - box.top, 2) << "the line lies flat";
    EXPECT_NEAR(box.right, 150, 2);
}

TEST_F(CanvasShapeToolsTest, ALockedLayerRecordsNothing)
{
    layer().locked = 1;
    const std::function<void()> tools[] = {[] { vorn::GetCurrentTool()->SelectFillRect(); },
                                           [] { vorn::GetCurrentTool()->SelectFillEllipse(); },
                                           [] { vorn::GetCurrentTool()->SelectBucket(); }};
    for (const auto& choose : tools) {
        // The same drag serves all three tools; the returned band is ignored, because just the
        // history and the pixels matter here.
        choose();
        drag(40, 30, 120, 90);
    }
    // Checked once after the loop, since a step from any of the tools would still be in the count.
    EXPECT_EQ(history().count, 0);
    EXPECT_TRUE(paintedBox().empty());
}

} // namespace canvas_shape_tools_test
