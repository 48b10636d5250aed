// A canvas stroke whose release never reached the canvas window (the pen
// lifted over a dock, a driver that lost it, a release Qt handed to the
// widget under the pointer) ends where the canvas last saw it as soon as an
// event that shows it over reaches any other widget of the main window (the
// layer list, a dock's title, a tool bar), or its release reaches another
// canvas window. It is one undo step with the pixels of the same stroke
// drawn and released on its own; the commands and the panels take the next
// click instead of refusing it as busy. A mouse moved over a dock while the
// pen draws ends nothing. Events reach those widgets as Qt delivers them:
// the tablet event to the widget under the pen, and the mouse event Qt makes
// of it when no widget takes it.
#include "canvas_window_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"

#include "tests/support/plain_pen.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace pen_elsewhere_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr double kBrushSize = 12.0;
constexpr double kPenPressure = 0.8;
// The stroke runs along this row of the document from kStartX to kEndX.
constexpr double kRow = 150.0;
constexpr double kStartX = 80.0;
constexpr double kEndX = 320.0;
constexpr int kMoves = 20;

enum class Device { Mouse, Pen };

class PenElsewhereTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        activateMaximised();
        lastTabletSample() = vorn::TTabletState();
        child = addCanvas(400, 300, 72, L"pen elsewhere");
        ASSERT_NE(child, nullptr);
        window->setBrushTool();
        vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
        tools.SetForeColor(0xff000000u);
        vorn::test::UsePlainPen(tools, kBrushSize);
        layerList = panelRegistry().layerPanel->list;
        layerDock = window->dockOf(DockPanel::Layer);
        toolBar = window->findChild<QToolBar*>();
        ASSERT_TRUE(layerList && layerList->isVisible());
        ASSERT_TRUE(layerDock && layerDock->isVisible());
        ASSERT_TRUE(toolBar && toolBar->isVisible());
    }

    void TearDown() override
    {
        lastTabletSample() = savedTablet;
        CanvasWindowTest::TearDown();
    }

public:
    QPointF toWidget(double x) const
    {
        double wx = 0.0;
        double wy = 0.0;
        child->editor().View()->DocToWidget(x, kRow, wx, wy);
        return QPointF(std::round(wx), std::round(wy));
    }
    static double along(int i) { return kStartX + (kEndX - kStartX) * i / kMoves; }

    // Pressed on the canvas and drawn along the row; released there unless
    // told otherwise.
    void stroke(Device device, bool release)
    {
        for (int i = 0; i <= kMoves; ++i) {
            const QPointF p = toWidget(along(i));
            if (device == Device::Pen)
                pen(child, i == 0 ? QEvent::TabletPress : QEvent::TabletMove, p, kPenPressure);
            else
                mouse(child, i == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, p);
        }
        if (release)
            releaseOnCanvas(device);
    }

    // The stroke's release, on the canvas where the stroke ends.
    void releaseOnCanvas(Device device)
    {
        if (device == Device::Pen)
            pen(child, QEvent::TabletRelease, toWidget(kEndX), 0.0);
        else
            mouse(child, QEvent::MouseButtonRelease, toWidget(kEndX));
    }

    // What Qt hands a widget for a pen event over it: the tablet event, not
    // yet taken, and, when neither the widget nor its parents take it, the
    // mouse event Qt makes of it.
    static void penOver(QWidget* target, QPoint at, QEvent::Type type, Qt::MouseButtons held)
    {
        const QPoint global = target->mapToGlobal(at);
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const double pressure = type == QEvent::TabletPress || held != Qt::NoButton ? kPenPressure : 0.0;
        QTabletEvent tablet(type, at, global, QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0, 0, 0.0, 0.0, 0,
                            Qt::NoModifier, 1, button, held);
        tablet.setAccepted(false);
        QCoreApplication::sendEvent(target, &tablet);
        if (tablet.isAccepted())
            return;
        const QEvent::Type mouseType = type == QEvent::TabletPress  ? QEvent::MouseButtonPress
                                       : type == QEvent::TabletMove ? QEvent::MouseMove
                                                                    : QEvent::MouseButtonRelease;
        QMouseEvent copy(mouseType, at, at, global, button, held, Qt::NoModifier, Qt::MouseEventSynthesizedByQt);
        QCoreApplication::sendEvent(target, &copy);
    }

    static void mouseOver(QWidget* target, QPoint at, QEvent::Type type, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }

    // A stroke a failed case left under way, released on the canvas: the
    // next case starts with none.
    void releaseLeftover(Device device)
    {
        if (child->editor().Tools()->strokeTool->strokePending)
            releaseOnCanvas(device);
    }

    int undoable() const
    {
        const vorn::CMangaHistory& h = *child->editor().History();
        return h.count + h.undoOffset;
    }

    // Edit > Undo as the menu offers it.
    void undo()
    {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }

    WidgetChild* child = nullptr;
    WidgetLayerList* layerList = nullptr;
    QDockWidget* layerDock = nullptr;
    QToolBar* toolBar = nullptr;

private:
    const vorn::TTabletState savedTablet = lastTabletSample();
};

// A place of the main window outside the canvas where a click changes
// nothing of the document.
struct Place {
    std::string name;
    std::function<QWidget*(PenElsewhereTest&)> widget;
    std::function<QPoint(QWidget&)> at;
};

// What reached that place after the stroke's last move on the canvas.
struct Arrival {
    std::string name;
    Device device;
    std::function<void(QWidget*, QPoint)> run;
    // It shows the stroke over; otherwise the stroke goes on and is released
    // on the canvas afterwards.
    bool ends = true;
};

TEST_F(PenElsewhereTest, AStrokeEndsWhereItWasLastSeenWhenItsEndReachesAnotherWidget)
{
    using T = PenElsewhereTest;
    const std::vector<Place> places = {
        {"the layer list below its rows", [](T& t) { return t.layerList; },
         [](QWidget& w) { return QPoint(80, w.height() - 4); }},
        {"the layer dock's title", [](T& t) { return t.layerDock; },
         [](QWidget& w) { return QPoint(w.width() / 2, 4); }},
        {"the tool bar's handle", [](T& t) { return t.toolBar; },
         [](QWidget& w) { return QPoint(2, w.height() / 2); }},
    };
    const std::vector<Arrival> arrivals = {
        {"the pen hovers", Device::Pen,
         [](QWidget* w, QPoint p) { T::penOver(w, p, QEvent::TabletMove, Qt::NoButton); }},
        {"the pen's release", Device::Pen,
         [](QWidget* w, QPoint p) { T::penOver(w, p, QEvent::TabletRelease, Qt::NoButton); }},
        {"the pen moves over, lifts and hovers", Device::Pen,
         [](QWidget* w, QPoint p) {
             T::penOver(w, p, QEvent::TabletMove, Qt::LeftButton);
             T::penOver(w, p, QEvent::TabletRelease, Qt::NoButton);
             T::penOver(w, p, QEvent::TabletMove, Qt::NoButton);
         }},
        {"a pen tap", Device::Pen,
         [](QWidget* w, QPoint p) {
             T::penOver(w, p, QEvent::TabletPress, Qt::LeftButton);
             T::penOver(w, p, QEvent::TabletRelease, Qt::NoButton);
         }},
        {"a mouse click", Device::Pen,
         [](QWidget* w, QPoint p) {
             T::mouseOver(w, p, QEvent::MouseButtonPress, Qt::LeftButton);
             T::mouseOver(w, p, QEvent::MouseButtonRelease, Qt::NoButton);
         }},
        {"the mouse nudged", Device::Pen,
         [](QWidget* w, QPoint p) { T::mouseOver(w, p, QEvent::MouseMove, Qt::NoButton); }, false},
        {"the mouse's release", Device::Mouse,
         [](QWidget* w, QPoint p) { T::mouseOver(w, p, QEvent::MouseButtonRelease, Qt::NoButton); }},
        {"the mouse moves with no button", Device::Mouse,
         [](QWidget* w, QPoint p) { T::mouseOver(w, p, QEvent::MouseMove, Qt::NoButton); }},
        {"a mouse click", Device::Mouse,
         [](QWidget* w, QPoint p) {
             T::mouseOver(w, p, QEvent::MouseButtonPress, Qt::LeftButton);
             T::mouseOver(w, p, QEvent::MouseButtonRelease, Qt::NoButton);
         }},
        {"a pen tap", Device::Mouse,
         [](QWidget* w, QPoint p) {
             T::penOver(w, p, QEvent::TabletPress, Qt::LeftButton);
             T::penOver(w, p, QEvent::TabletRelease, Qt::NoButton);
         }},
        {"the pen hovers", Device::Mouse,
         [](QWidget* w, QPoint p) { T::penOver(w, p, QEvent::TabletMove, Qt::NoButton); }},
        {"the mouse dragged, its button still down", Device::Mouse,
         [](QWidget* w, QPoint p) { T::mouseOver(w, p, QEvent::MouseMove, Qt::LeftButton); }, false},
    };

    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    std::vector<vorn::TBpp32> alone[2];
    for (const Device device : {Device::Mouse, Device::Pen}) {
        stroke(device, true);
        alone[static_cast<int>(device)] = layerPixels(*child);
        ASSERT_NE(alone[static_cast<int>(device)], blank) << "the stroke draws nothing";
        undo();
        ASSERT_EQ(layerPixels(*child), blank);
    }

    for (const Place& place : places) {
        QWidget* target = place.widget(*this);
        const QPoint at = place.at(*target);
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(std::string(arrival.device == Device::Pen ? "a pen stroke, " : "a mouse stroke, ") +
                         arrival.name + " over " + place.name);
            lastTabletSample() = vorn::TTabletState();
            const int before = undoable();
            stroke(arrival.device, false);
            arrival.run(target, at);
            if (!arrival.ends)
                releaseOnCanvas(arrival.device);
            EXPECT_FALSE(child->editor().Tools()->strokeTool->strokePending);
            EXPECT_FALSE(lastTabletSample().IsDown());
            EXPECT_FALSE(child->isBusy());
            EXPECT_EQ(undoable(), before + 1);
            EXPECT_EQ(layerPixels(*child), alone[static_cast<int>(arrival.device)])
                << "the stroke differs from the one drawn and released on its own";
            undo();
            EXPECT_EQ(layerPixels(*child), blank) << "Edit > Undo did not take the stroke away";
            releaseLeftover(arrival.device);
            for (int left = undoable() - before; left > 0; --left)
                undo();
        }
    }
}

// The painter lifts the pen over the layer list, its release lost, and taps
// the row of another layer: that layer becomes the active one, and the
// stroke stays on the layer it was drawn on.
TEST_F(PenElsewhereTest, ATapOnALayerRowAfterALostReleasePicksThatLayer)
{
    for (const Device device : {Device::Pen, Device::Mouse}) {
        SCOPED_TRACE(device == Device::Pen ? "a pen stroke and a pen tap" : "a mouse stroke and a mouse click");
        lastTabletSample() = vorn::TTabletState();
        window->ui->action_LayerAdd32->trigger();
        vorn::CMangaDocument& document = *child->document();
        ASSERT_EQ(document.LayerCount(), 2);
        ASSERT_EQ(document.ActiveIndex(), 1);
        const std::vector<vorn::TBpp32> blank = layerPixels(*child);
        stroke(device, true);
        const std::vector<vorn::TBpp32> drawn = layerPixels(*child);
        undo();
        ASSERT_EQ(layerPixels(*child), blank);

        stroke(device, false);
        // The lower layer's row, the second from the top.
        const QPoint row(80, layerList->view.RowHeight() * 3 / 2);
        if (device == Device::Pen) {
            penOver(layerList, row, QEvent::TabletMove, Qt::NoButton);
            penOver(layerList, row, QEvent::TabletPress, Qt::LeftButton);
            penOver(layerList, row, QEvent::TabletRelease, Qt::NoButton);
        } else {
            mouseOver(layerList, row, QEvent::MouseButtonPress, Qt::LeftButton);
            mouseOver(layerList, row, QEvent::MouseButtonRelease, Qt::NoButton);
        }
        EXPECT_EQ(document.ActiveIndex(), 0) << "the tap on the layer row was refused";
        releaseLeftover(device);
        EXPECT_EQ(vorn::test::ActiveLayerPixels(document), blank) << "the stroke reached the layer picked after it";
        document.SetActiveLayer(1);
        EXPECT_EQ(layerPixels(*child), drawn);
        undo();
        EXPECT_EQ(layerPixels(*child), blank) << "the stroke is not one undo step";
        for (int left = undoable(); left > 0; --left)
            undo();
    }
}

// The release reaches another canvas window (the pen lifted over it when Qt
// had lost the press's window): the stroke ends in the window it was drawn
// in, and the other window takes the release for nothing of its own.
TEST_F(PenElsewhereTest, AReleaseInAnotherCanvasWindowEndsTheStrokeWhereItWasDrawn)
{
    WidgetChild* first = child;
    WidgetChild* second = addCanvas(400, 300, 72, L"pen elsewhere 2");
    ASSERT_NE(second, nullptr);
    window->central->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    ASSERT_EQ(window->currentChild(), first);
    const std::vector<vorn::TBpp32> blank = layerPixels(*first);
    for (const Device device : {Device::Pen, Device::Mouse}) {
        SCOPED_TRACE(device == Device::Pen ? "a pen stroke" : "a mouse stroke");
        lastTabletSample() = vorn::TTabletState();
        child = first;
        stroke(device, true);
        const std::vector<vorn::TBpp32> alone = layerPixels(*first);
        ASSERT_NE(alone, blank);
        undo();
        ASSERT_EQ(layerPixels(*first), blank);

        const int before = undoable();
        stroke(device, false);
        child = second;
        const int secondBefore = undoable();
        releaseOnCanvas(device);
        EXPECT_EQ(undoable(), secondBefore);
        EXPECT_EQ(layerPixels(*second), blank);
        child = first;
        EXPECT_FALSE(first->editor().Tools()->strokeTool->strokePending);
        EXPECT_FALSE(lastTabletSample().IsDown());
        EXPECT_FALSE(first->isBusy());
        EXPECT_EQ(undoable(), before + 1);
        EXPECT_EQ(layerPixels(*first), alone) << "the stroke differs from the one released in its own window";
        undo();
        EXPECT_EQ(layerPixels(*first), blank) << "Edit > Undo did not take the stroke away";
        releaseLeftover(device);
        for (int left = undoable() - before; left > 0; --left)
            undo();
    }
}

} // namespace pen_elsewhere_test
