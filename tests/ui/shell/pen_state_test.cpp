// What the pen leaves behind once its gesture is over. A mouse stroke drawn
// after the pen has been used (a stroke, a tap, a bucket click, the eraser
// end, a stroke the pen left proximity in the middle of) gives the pixels
// the same mouse stroke gives on a fresh start, ends at the full size it was
// drawn with and shows the brush's cursor; a pen stroke still tapers to
// nothing where the pen lifts. Everything goes through the real canvas
// window with mouse, tablet and proximity events.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tool_settings.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/tool_cursor.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace pen_state_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr double kBrushSize = 20.0;
constexpr double kPenPressure = 0.8;
// The stroke runs along this row from kStartX to kEndX (document pixels).
constexpr double kRow = 150.0;
constexpr double kStartX = 80.0;
constexpr double kEndX = 320.0;
constexpr int kMoves = 30;
// Columns measured: the middle of the stroke and one a quarter brush before
// its end, where a tail at no pressure has already shrunk the line.
constexpr int kMiddleX = 200;
constexpr int kNearEndX = static_cast<int>(kEndX - kBrushSize / 4);

class PenStateTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The program starts with no pen seen.
        lastTabletSample() = vorn::TTabletState();
        child = addCanvas(400, 300, 72, L"pen state");
        ASSERT_NE(child, nullptr);
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(0xff000000u);
        window->setBrushTool();
        tools.stroke.SetBrush(tools.CurrentBrush());
        // Size follows pressure down to nothing; smoothing makes the stroke
        // trail the pointer, so its end is drawn by the tail.
        vorn::CBrushInfo& brush = *tools.CurrentBrush();
        brush.SetType(vorn::kBrushPen);
        brush.SetSizeParams(kBrushSize, true, false, 0.0);
        brush.alpha = 1.0;
        brush.correction = 10;
        brush.iriNuki = false;
    }

    void TearDown() override
    {
        vorn::GetEngineContext()->tools->CurrentBrush()->Assign(savedBrush);
        lastTabletSample() = savedTablet;
        CanvasWindowTest::TearDown();
    }

public:
    MainWindow& main() { return *window; }

    QPointF toWidget(double x) const
    {
        double wx = 0.0;
        double wy = 0.0;
        child->editor().View()->DocToWidget(x, kRow, wx, wy);
        return QPointF(std::round(wx), std::round(wy));
    }
    static double along(int i) { return kStartX + (kEndX - kStartX) * i / kMoves; }

    void mouseStroke()
    {
        mouse(child, QEvent::MouseButtonPress, toWidget(along(0)));
        for (int i = 1; i <= kMoves; ++i)
            mouse(child, QEvent::MouseMove, toWidget(along(i)));
        mouse(child, QEvent::MouseButtonRelease, toWidget(along(kMoves)));
    }

    void penEvent(QEvent::Type type, double x, double pressure, QTabletEvent::PointerType end)
    {
        const QPointF p = toWidget(x);
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, p, child->mapToGlobal(p.toPoint()), QTabletEvent::Stylus, end, pressure, 0, 0, 0.0,
                       0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(child, &e);
    }

    // Pressed and drawn along the row; lifted unless told otherwise.
    void penStroke(QTabletEvent::PointerType end = QTabletEvent::Pen, bool lift = true)
    {
        penEvent(QEvent::TabletPress, along(0), kPenPressure, end);
        for (int i = 1; i <= kMoves; ++i)
            penEvent(QEvent::TabletMove, along(i), kPenPressure, end);
        if (lift)
            penEvent(QEvent::TabletRelease, along(kMoves), 0.0, end);
    }

    void penTap(double x)
    {
        penEvent(QEvent::TabletPress, x, kPenPressure, QTabletEvent::Pen);
        penEvent(QEvent::TabletRelease, x, 0.0, QTabletEvent::Pen);
    }

    // As the application hands proximity to the active canvas window.
    void proximity(QEvent::Type type, QTabletEvent::PointerType end)
    {
        QTabletEvent e(type, QPointF(), QPointF(), QTabletEvent::Stylus, end, 0.0, 0, 0, 0.0, 0.0, 0,
                       Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        window->currentChild()->onPenProximity(&e);
    }

    int widthAt(int x) const
    {
        const vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        int rows = 0;
        for (int y = 0; y < layer.store32.height; ++y)
            rows += (layer.store32.GetPixel(x, y) >> 24) > 127 ? 1 : 0;
        return rows;
    }

    int undoable() const
    {
        const vorn::CMangaHistory& h = *child->editor().History();
        return h.count + h.undoOffset;
    }

    void undo()
    {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }

    int cursorAfterMouseMove()
    {
        mouse(child, QEvent::MouseMove, toWidget(kStartX));
        return child->editor().Tools()->ChooseCursor();
    }

    WidgetChild* child = nullptr;

private:
    const vorn::CBrushInfo savedBrush = *vorn::GetEngineContext()->tools->CurrentBrush();
    const vorn::TTabletState savedTablet = lastTabletSample();
};

// What the pen did before the mouse stroke.
struct PenHistory {
    std::string name;
    std::function<void(PenStateTest&)> run;
};

TEST_F(PenStateTest, AMouseStrokeEndsAsAMouseStrokeWhateverThePenDidBefore)
{
    using T = PenStateTest;
    const std::vector<PenHistory> histories = {
        {"a pen stroke, the pen still hovering", [](T& t) { t.penStroke(); }},
        {"a pen stroke, the pen put away",
         [](T& t) {
             t.penStroke();
             t.proximity(QEvent::TabletLeaveProximity, QTabletEvent::Pen);
         }},
        {"a pen tap", [](T& t) { t.penTap(kMiddleX); }},
        {"a pen stroke through the pointer road",
         [](T& t) {
             t.main().options.brushCoord = 1;
             t.penStroke();
             t.main().options.brushCoord = 0;
         }},
        {"a pen stroke driving the window as a pointer",
         [](T& t) {
             t.main().options.triggerMouseOnTablet = true;
             t.penStroke();
             t.main().options.triggerMouseOnTablet = false;
         }},
        {"a bucket click with the pen",
         [](T& t) {
             t.main().setBucketTool();
             t.penTap(kMiddleX);
             t.main().setBrushTool();
         }},
        {"the eraser end, then put away",
         [](T& t) {
             t.proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
             t.penStroke(QTabletEvent::Eraser);
             t.proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
         }},
        {"a pen stroke the pen left proximity in",
         [](T& t) {
             t.penStroke(QTabletEvent::Pen, false);
             t.proximity(QEvent::TabletLeaveProximity, QTabletEvent::Pen);
         }},
    };

    for (const bool nativePressure : {false, true}) {
        SCOPED_TRACE(nativePressure ? "native pressure on" : "native pressure off");
        window->options.enableNativePressure = nativePressure;
        lastTabletSample() = vorn::TTabletState();
        const std::vector<vorn::TBpp32> blank = layerPixels(*child);

        mouseStroke();
        const std::vector<vorn::TBpp32> fresh = layerPixels(*child);
        ASSERT_GT(widthAt(kMiddleX), kBrushSize / 2);
        // With native pressure on, a mouse release lifts as a pen would, so
        // the stroke tapers at its end; off, it ends as wide as it was drawn.
        if (nativePressure)
            EXPECT_LT(widthAt(kNearEndX), widthAt(kMiddleX)) << "the fresh mouse stroke does not lift";
        else
            EXPECT_EQ(widthAt(kNearEndX), widthAt(kMiddleX)) << "the fresh mouse stroke ends thinner";
        undo();
        ASSERT_EQ(layerPixels(*child), blank);

        for (const PenHistory& h : histories) {
            SCOPED_TRACE(h.name);
            const int before = undoable();
            h.run(*this);
            EXPECT_FALSE(child->editor().Tools()->strokeTool->strokePending);
            while (undoable() > before)
                undo();
            ASSERT_EQ(layerPixels(*child), blank);

            mouseStroke();
            EXPECT_EQ(layerPixels(*child), fresh);
            EXPECT_EQ(undoable(), before + 1);
            undo();
            ASSERT_EQ(layerPixels(*child), blank);
        }
    }
}

TEST_F(PenStateTest, APenStrokeStillTapersWhereThePenLifts)
{
    for (const bool mouseFirst : {false, true}) {
        SCOPED_TRACE(mouseFirst ? "after a mouse stroke" : "on a fresh start");
        if (mouseFirst) {
            mouseStroke();
            undo();
        }
        penStroke();
        const int middle = widthAt(kMiddleX);
        ASSERT_GT(middle, kBrushSize / 2);
        EXPECT_LT(widthAt(kNearEndX), middle * 3 / 4);
        undo();
    }
}

// A pen that left proximity while touching lifted where it was last seen.
TEST_F(PenStateTest, APenLeavingMidStrokeKeepsItsStrokeAsOneStep)
{
    const int before = undoable();
    penStroke(QTabletEvent::Pen, false);
    proximity(QEvent::TabletLeaveProximity, QTabletEvent::Pen);
    EXPECT_FALSE(child->editor().Tools()->strokeTool->strokePending);
    EXPECT_FALSE(lastTabletSample().IsDown());
    EXPECT_EQ(undoable(), before + 1);
    EXPECT_GT(widthAt(kMiddleX), kBrushSize / 2);
    EXPECT_GT(widthAt(static_cast<int>(kEndX) - 2), 0) << "the stroke stops short of where the pen was";
    undo();
    EXPECT_EQ(widthAt(kMiddleX), 0);
}

TEST_F(PenStateTest, TheEraserCursorGoesWithTheEraserEnd)
{
    proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
    penStroke(QTabletEvent::Eraser);
    EXPECT_EQ(child->editor().Tools()->ChooseCursor(), vorn::kCursorEraser);
    proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
    EXPECT_EQ(cursorAfterMouseMove(), vorn::kCursorBrush);

    // The same when the eraser end switches no tool and so erases with the
    // brush tool.
    window->options.huion = true;
    proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
    penStroke(QTabletEvent::Eraser);
    EXPECT_EQ(child->editor().Tools()->ChooseCursor(), vorn::kCursorEraser);
    proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
    EXPECT_EQ(cursorAfterMouseMove(), vorn::kCursorBrush);
    window->options.huion = false;
}

// The tool picked by hand while the eraser end was near is kept when it
// goes, and the eraser end switches to the eraser again next time.
TEST_F(PenStateTest, TheEraserEndSwitchesToTheEraserEachTimeItComesNear)
{
    constexpr int kBrush = 0;
    constexpr int kEraser = 2;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first time" : "second time");
        proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
        EXPECT_EQ(window->currentToolIndex(), kEraser);
        window->setBrushTool();
        proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
        EXPECT_EQ(window->currentToolIndex(), kBrush);
    }
    proximity(QEvent::TabletEnterProximity, QTabletEvent::Eraser);
    EXPECT_EQ(window->currentToolIndex(), kEraser);
    proximity(QEvent::TabletLeaveProximity, QTabletEvent::Eraser);
    EXPECT_EQ(window->currentToolIndex(), kBrush);
}

} // namespace pen_state_test
