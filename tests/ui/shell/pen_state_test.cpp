// What the pen leaves behind once its gesture is over. A mouse stroke drawn
// after the pen has been used (a stroke, a tap, a bucket click, the eraser
// end, a stroke the pen left proximity in the middle of) gives the pixels
// the same mouse stroke gives on a fresh start, ends at the full size it was
// drawn with and shows the brush's cursor; a pen stroke still tapers to
// nothing where the pen lifts. A stroke whose release never arrived (taken
// by a popup or another window, or the window deactivated mid-stroke) ends
// where it was last seen as one step of its own, and the next stroke starts
// afresh with no line joining the two. Everything goes through the real
// canvas window with mouse, tablet, proximity and activation events.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/tool_settings.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/tool_cursor.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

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
// A second stroke runs along this row; a line from the first stroke's end
// to its start would cross the rows between.
constexpr double kSecondRow = 250.0;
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

    QPointF toWidget(double x, double row = kRow) const
    {
        double wx = 0.0;
        double wy = 0.0;
        child->editor().View()->DocToWidget(x, row, wx, wy);
        return QPointF(std::round(wx), std::round(wy));
    }
    static double along(int i) { return kStartX + (kEndX - kStartX) * i / kMoves; }

    // Pressed and drawn along the row; released unless told otherwise.
    void mouseStroke(double row = kRow, bool release = true)
    {
        mouse(child, QEvent::MouseButtonPress, toWidget(along(0), row));
        for (int i = 1; i <= kMoves; ++i)
            mouse(child, QEvent::MouseMove, toWidget(along(i), row));
        if (release)
            mouse(child, QEvent::MouseButtonRelease, toWidget(along(kMoves), row));
    }

    void rightButtonStroke(double row, bool release)
    {
        const auto send = [this, row](QEvent::Type type, int i, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPointF p = toWidget(along(i), row);
            QMouseEvent e(type, p, child->mapToGlobal(p.toPoint()), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(child, &e);
        };
        send(QEvent::MouseButtonPress, 0, Qt::RightButton, Qt::RightButton);
        for (int i = 1; i <= kMoves; ++i)
            send(QEvent::MouseMove, i, Qt::NoButton, Qt::RightButton);
        if (release)
            send(QEvent::MouseButtonRelease, kMoves, Qt::RightButton, Qt::NoButton);
    }

    // The mouse moved with no button held.
    void mouseHover(double x, double row)
    {
        const QPointF p = toWidget(x, row);
        QMouseEvent e(QEvent::MouseMove, p, child->mapToGlobal(p.toPoint()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(child, &e);
    }

    void tablet(QEvent::Type type, double x, double row, double pressure, Qt::MouseButtons held,
                QTabletEvent::PointerType end = QTabletEvent::Pen)
    {
        const QPointF p = toWidget(x, row);
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, p, child->mapToGlobal(p.toPoint()), QTabletEvent::Stylus, end, pressure, 0, 0, 0.0,
                       0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(child, &e);
    }

    void penEvent(QEvent::Type type, double x, double pressure, QTabletEvent::PointerType end,
                  double row = kRow)
    {
        tablet(type, x, row, pressure, type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton, end);
    }

    // Pressed and drawn along the row; lifted unless told otherwise.
    void penStroke(QTabletEvent::PointerType end = QTabletEvent::Pen, bool lift = true, double row = kRow)
    {
        penEvent(QEvent::TabletPress, along(0), kPenPressure, end, row);
        for (int i = 1; i <= kMoves; ++i)
            penEvent(QEvent::TabletMove, along(i), kPenPressure, end, row);
        if (lift)
            penEvent(QEvent::TabletRelease, along(kMoves), 0.0, end, row);
    }

    // The pen hovering over the row, touching nothing. A widget gets no
    // tablet event of a hover unless it tracks the tablet: Qt turns the
    // hover into a mouse move of its own making.
    void penHover(double x, double row)
    {
        const QPointF p = toWidget(x, row);
        QMouseEvent e(QEvent::MouseMove, p, p, child->mapToGlobal(p.toPoint()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier, Qt::MouseEventSynthesizedByQt);
        QCoreApplication::sendEvent(child, &e);
    }

    // Another window of the program takes the activation (as a dialog
    // does), and gives it back.
    void deactivate()
    {
        other = std::make_unique<QWidget>();
        other->resize(200, 100);
        other->show();
        QApplication::setActiveWindow(other.get());
        QCoreApplication::processEvents();
    }
    void reactivate()
    {
        other.reset();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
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
    std::unique_ptr<QWidget> other;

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

// A stroke whose release never arrived, and what came next. The right
// button's drag erases.
enum class Device { Mouse, RightMouse, Pen };

struct LostRelease {
    std::string name;
    Device first;
    // What happened after the first stroke's last move, in place of its
    // release.
    std::function<void(PenStateTest&)> then;
    Device second;
    // The interruption itself ends the first stroke, before any further
    // input.
    bool endsAtOnce = false;
    int brushCoord = 0;
    bool triggerMouseOnTablet = false;
};

TEST_F(PenStateTest, AStrokeWhoseReleaseIsLostEndsWhereItWasLastSeen)
{
    using T = PenStateTest;
    constexpr double kAway = 40.0;
    const std::vector<LostRelease> histories = {
        {"the pen hovers, then draws", Device::Pen, [](T& t) { t.penHover(kAway, kSecondRow); }, Device::Pen},
        {"the pen touches down again", Device::Pen, [](T&) {}, Device::Pen},
        {"the pen moves on at no pressure",
         Device::Pen,
         [](T& t) { t.tablet(QEvent::TabletMove, kAway, kSecondRow, 0.0, Qt::LeftButton); },
         Device::Pen},
        {"the mouse draws", Device::Pen, [](T&) {}, Device::Mouse},
        {"the mouse moves, then draws", Device::Pen, [](T& t) { t.mouseHover(kAway, kSecondRow); }, Device::Mouse},
        {"the pen hovers, then draws, on the pointer road",
         Device::Pen, [](T& t) { t.penHover(kAway, kSecondRow); }, Device::Pen, false, 1},
        {"the pen hovers, then draws, driving the window as a pointer",
         Device::Pen, [](T& t) { t.penHover(kAway, kSecondRow); }, Device::Pen, false, 0, true},
        {"the pen touches down again, driving the window as a pointer",
         Device::Pen, [](T&) {}, Device::Pen, false, 0, true},
        {"the mouse moves, then draws", Device::Mouse, [](T& t) { t.mouseHover(kAway, kSecondRow); },
         Device::Mouse},
        {"the mouse presses again", Device::Mouse, [](T&) {}, Device::Mouse},
        {"the pen draws", Device::Mouse, [](T&) {}, Device::Pen},
        {"the pen hovers, then draws", Device::Mouse, [](T& t) { t.penHover(kAway, kSecondRow); }, Device::Pen},
        {"the left button draws", Device::RightMouse, [](T&) {}, Device::Mouse},
        {"the mouse moves, then the left button draws", Device::RightMouse,
         [](T& t) { t.mouseHover(kAway, kSecondRow); }, Device::Mouse},
        {"the window is deactivated", Device::Mouse, [](T& t) { t.deactivate(); t.reactivate(); }, Device::Mouse,
         true},
        {"the window is deactivated", Device::Pen, [](T& t) { t.deactivate(); t.reactivate(); }, Device::Pen, true},
        {"the window is deactivated, and the button is let go in it later",
         Device::Mouse,
         [](T& t) {
             t.deactivate();
             t.reactivate();
             mouse(t.child, QEvent::MouseMove, t.toWidget(kAway, kSecondRow));
             mouse(t.child, QEvent::MouseButtonRelease, t.toWidget(kAway, kSecondRow));
         },
         Device::Mouse, true},
        {"the window is deactivated, and the pen lifts in it later",
         Device::Pen,
         [](T& t) {
             t.deactivate();
             t.reactivate();
             t.penEvent(QEvent::TabletMove, kAway, kPenPressure, QTabletEvent::Pen, kSecondRow);
             t.penEvent(QEvent::TabletRelease, kAway, 0.0, QTabletEvent::Pen, kSecondRow);
         },
         Device::Pen, true},
        // As Qt reports the program going to the background while none of
        // its windows was deactivated (the canvas drawn on while another of
        // its windows was the active one).
        {"the program leaves the foreground",
         Device::Pen,
         [](T&) { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); },
         Device::Pen, true},
        {"a popup menu takes the pointer",
         Device::Mouse,
         [](T& t) {
             QMenu menu;
             menu.addAction(QStringLiteral("item"));
             menu.popup(t.child->mapToGlobal(t.toWidget(kEndX).toPoint()));
             QCoreApplication::processEvents();
             menu.close();
         },
         Device::Mouse, true},
    };

    activateMaximised();
    const auto stroke = [this](Device device, double row, bool release) {
        if (device == Device::Mouse)
            mouseStroke(row, release);
        else if (device == Device::RightMouse)
            rightButtonStroke(row, release);
        else
            penStroke(QTabletEvent::Pen, release, row);
    };
    for (const bool nativePressure : {false, true}) {
        SCOPED_TRACE(nativePressure ? "native pressure on" : "native pressure off");
        window->options.enableNativePressure = nativePressure;
        for (const LostRelease& h : histories) {
            const char* const firstName[] = {"a mouse stroke: ", "a right-button drag: ", "a pen stroke: "};
            SCOPED_TRACE(firstName[static_cast<int>(h.first)] + h.name +
                         (h.second == Device::Mouse ? " (mouse)" : " (pen)"));
            window->options.brushCoord = h.brushCoord;
            window->options.triggerMouseOnTablet = h.triggerMouseOnTablet;
            lastTabletSample() = vorn::TTabletState();
            const int before = undoable();
            const std::vector<vorn::TBpp32> blank = layerPixels(*child);

            // Both strokes drawn and released as they should be.
            stroke(h.first, kRow, true);
            const std::vector<vorn::TBpp32> first = layerPixels(*child);
            const int firstSteps = undoable() - before;
            stroke(h.second, kSecondRow, true);
            const std::vector<vorn::TBpp32> both = layerPixels(*child);
            ASSERT_EQ(undoable(), before + firstSteps + 1);
            ASSERT_NE(both, first) << "the second stroke draws nothing";
            if (h.first != Device::RightMouse) {
                ASSERT_NE(first, blank) << "the first stroke draws nothing";
            }
            while (undoable() > before)
                undo();
            ASSERT_EQ(layerPixels(*child), blank);

            // The first one's release lost.
            child->setFocus();
            stroke(h.first, kRow, false);
            h.then(*this);
            if (h.endsAtOnce) {
                EXPECT_FALSE(child->editor().Tools()->strokeTool->strokePending);
                EXPECT_EQ(undoable(), before + firstSteps);
                EXPECT_EQ(layerPixels(*child), first) << "the stroke painted so far is not kept as it was drawn";
            }
            stroke(h.second, kSecondRow, true);
            EXPECT_FALSE(child->editor().Tools()->strokeTool->strokePending);
            EXPECT_FALSE(lastTabletSample().IsDown());
            EXPECT_EQ(undoable(), before + firstSteps + 1);
            EXPECT_EQ(layerPixels(*child), both) << "the strokes differ from the two drawn apart";
            undo();
            EXPECT_EQ(layerPixels(*child), first) << "one undo does not take exactly the second stroke";
            while (undoable() > before)
                undo();
            EXPECT_EQ(layerPixels(*child), blank);
        }
    }
    window->options.brushCoord = 0;
    window->options.triggerMouseOnTablet = false;
}

// The stroke whose release was lost ends in the window it was drawn in,
// whichever canvas window the next event reaches.
TEST_F(PenStateTest, AStrokeLostInOneWindowEndsThereWhenAnotherSeesTheNextEvent)
{
    using T = PenStateTest;
    struct Row {
        std::string name;
        Device device;
        std::function<void(T&)> next; // run with `child` the other window
    };
    const std::vector<Row> rows = {
        {"the pen hovers over the other window", Device::Pen, [](T& t) { t.penHover(kStartX, kSecondRow); }},
        {"the mouse moves over the other window", Device::Mouse, [](T& t) { t.mouseHover(kStartX, kSecondRow); }},
        {"the window is deactivated", Device::Pen, [](T& t) { t.deactivate(); t.reactivate(); }},
    };
    activateMaximised();
    WidgetChild* first = child;
    WidgetChild* second = addCanvas(400, 300, 72, L"pen state 2");
    ASSERT_NE(second, nullptr);
    // The strokes are drawn in the first window, in front.
    window->central->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    ASSERT_EQ(window->currentChild(), first);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lastTabletSample() = vorn::TTabletState();
        child = first;
        const std::vector<vorn::TBpp32> blank = layerPixels(*first);
        const auto draw = [this](Device device, bool release) {
            if (device == Device::Mouse)
                mouseStroke(kRow, release);
            else
                penStroke(QTabletEvent::Pen, release);
        };
        draw(row.device, true);
        const std::vector<vorn::TBpp32> drawn = layerPixels(*first);
        ASSERT_NE(drawn, blank);
        first->undo();
        ASSERT_EQ(layerPixels(*first), blank);

        const int before = undoable();
        draw(row.device, false);
        child = second;
        const int secondBefore = undoable();
        row.next(*this);
        child = first;
        EXPECT_FALSE(first->editor().Tools()->strokeTool->strokePending);
        EXPECT_FALSE(lastTabletSample().IsDown());
        EXPECT_EQ(undoable(), before + 1);
        EXPECT_EQ(layerPixels(*first), drawn);
        child = second;
        EXPECT_EQ(undoable(), secondBefore);
        EXPECT_EQ(layerPixels(*second), blank);
        child = first;
        first->undo();
    }
}

// A mouse moved while the pen draws (a nudge on the desk) leaves the pen's
// stroke as it would be without it, and the pen's stroke still ends where
// the pen lifts.
TEST_F(PenStateTest, AMouseNudgedWhileThePenDrawsChangesNothing)
{
    for (const int brushCoord : {0, 1}) {
        SCOPED_TRACE(brushCoord == 0 ? "tablet positions" : "pointer positions");
        window->options.brushCoord = brushCoord;
        lastTabletSample() = vorn::TTabletState();
        penStroke();
        const std::vector<vorn::TBpp32> clean = layerPixels(*child);
        undo();

        const int before = undoable();
        penEvent(QEvent::TabletPress, along(0), kPenPressure, QTabletEvent::Pen);
        for (int i = 1; i <= kMoves; ++i) {
            penEvent(QEvent::TabletMove, along(i), kPenPressure, QTabletEvent::Pen);
            if (i == kMoves / 2)
                mouseHover(kStartX, kSecondRow);
        }
        penEvent(QEvent::TabletRelease, along(kMoves), 0.0, QTabletEvent::Pen);
        EXPECT_EQ(undoable(), before + 1);
        EXPECT_EQ(layerPixels(*child), clean);
        undo();
    }
    window->options.brushCoord = 0;
}

// A gesture ended for a release that never came opens nothing: a text tool
// press interrupted places no new text, as its click never finished, nor
// does the release that comes after all once the gesture was ended.
TEST_F(PenStateTest, AnInterruptedTextToolPressPlacesNoText)
{
    using T = PenStateTest;
    const auto interrupt = [](T& t) {
        t.deactivate();
        t.reactivate();
    };
    struct Row {
        std::string name;
        Device device;
        std::function<void(T&)> run;
    };
    const std::vector<Row> rows = {
        {"the window is deactivated", Device::Mouse, interrupt},
        {"the window is deactivated", Device::Pen, interrupt},
        {"the window is deactivated, and the button is let go in it later", Device::Mouse,
         [&interrupt](T& t) {
             interrupt(t);
             mouse(t.child, QEvent::MouseButtonRelease, t.toWidget(kMiddleX));
         }},
        {"the window is deactivated, and the pen lifts in it later", Device::Pen,
         [&interrupt](T& t) {
             interrupt(t);
             t.penEvent(QEvent::TabletRelease, kMiddleX, 0.0, QTabletEvent::Pen);
         }},
        {"the mouse moves on", Device::Mouse, [](T& t) { t.mouseHover(kEndX, kSecondRow); }},
        {"the pen hovers", Device::Mouse, [](T& t) { t.penHover(kEndX, kSecondRow); }},
        {"the pen hovers", Device::Pen, [](T& t) { t.penHover(kEndX, kSecondRow); }},
    };
    activateMaximised();
    window->setTextTool();
    // A text dialog, should one open, is turned down and counted.
    int dialogs = 0;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    dismiss.start(5);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.device == Device::Mouse ? "mouse: " : "pen: ") + row.name);
        lastTabletSample() = vorn::TTabletState();
        const int layers = child->document()->LayerCount();
        const int before = undoable();
        if (row.device == Device::Mouse)
            mouse(child, QEvent::MouseButtonPress, toWidget(kMiddleX));
        else
            penEvent(QEvent::TabletPress, kMiddleX, kPenPressure, QTabletEvent::Pen);
        row.run(*this);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(child->document()->LayerCount(), layers);
        EXPECT_EQ(undoable(), before);
        EXPECT_EQ(child->editor().PointerCount(), 0);
        dialogs = 0;
    }
    window->setBrushTool();
}

} // namespace pen_state_test
