// The canvas window in the real main window: File > New makes one that
// shows its document, the mouse and the pen paint along their path only,
// and Edit > Undo and Redo take a stroke back and bring it again.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "engine/view/view_transform.h"
#include "platform/key_state.h"

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <QMdiArea>
#include <QMdiSubWindow>

namespace canvas_window_test {

using canvas_window_fixture::CanvasWindowTest;

TEST_F(CanvasWindowTest, FileNewMakesACanvasWindowOfThePresetSize)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72")); // A6 at 72 dpi
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isReady());
    EXPECT_EQ(child->windowTitle(), "Untitled");
    const vorn::CMangaDocument& doc = *child->document();
    // 10.5 x 14.8 cm at 72 dpi, whole pixels.
    EXPECT_EQ(doc.width, static_cast<int>(10.5 * 72 / 2.54));
    EXPECT_EQ(doc.height, static_cast<int>(14.8 * 72 / 2.54));
    EXPECT_EQ(doc.GetResolution(), 72);
    EXPECT_EQ(doc.layers.Count(), 1);
    EXPECT_FALSE(child->hasUnsavedChanges());
    window->onFileMenu();
    EXPECT_TRUE(window->ui->action_FileSave->isEnabled());
    EXPECT_TRUE(window->ui->action_FileNew->isEnabled());
}

TEST_F(CanvasWindowTest, AMouseDragPaintsAlongItsPathAndUndoRestoresTheLayerByteForByte)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const QPointF from(child->width() * 0.3, child->height() * 0.4);
    const QPointF to(child->width() * 0.6, child->height() * 0.4);
    drag(child, from, to);

    const QPoint a = docPoint(*child, from);
    const QPoint b = docPoint(*child, to);
    const QPoint middle((a.x() + b.x()) / 2, a.y());
    EXPECT_GT(alphaAt(*child, middle), 127);
    // Far above and below the path nothing changed.
    EXPECT_EQ(alphaAt(*child, QPoint(middle.x(), middle.y() - 60)), 0);
    EXPECT_EQ(alphaAt(*child, QPoint(middle.x(), middle.y() + 60)), 0);
    EXPECT_TRUE(child->hasUnsavedChanges());
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);
    ASSERT_NE(painted, blank);

    window->onEditMenu();
    ASSERT_TRUE(window->ui->action_EditUndo->isEnabled());
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), blank);
    EXPECT_FALSE(child->hasUnsavedChanges());

    window->onEditMenu();
    ASSERT_TRUE(window->ui->action_EditRedo->isEnabled());
    window->ui->action_EditRedo->trigger();
    EXPECT_EQ(layerPixels(*child), painted);
}

TEST_F(CanvasWindowTest, TheRepaintAfterADabCoversOnlyThePatch)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const QPointF p(child->width() * 0.5, child->height() * 0.5);
    // The stroke's first samples may show the whole view once; from then on
    // each dab repaints its patch.
    mouse(child, QEvent::MouseButtonPress, p);
    for (int i = 1; i <= 4; ++i)
        mouse(child, QEvent::MouseMove, p + QPointF(6 * i, 0));
    const QPointF last = p + QPointF(30, 0);
    mouse(child, QEvent::MouseMove, last);
    const QRect dirty = child->lastDirtyRepaint();
    mouse(child, QEvent::MouseButtonRelease, last);
    ASSERT_FALSE(dirty.isEmpty());
    // The patch lies on the stroke (which may trail the pointer a little).
    const QRect band = QRectF(p, last).toAlignedRect().adjusted(-40, -40, 40, 40);
    EXPECT_TRUE(band.contains(dirty));
    // A small brush at a small zoom: far smaller than the window.
    EXPECT_LT(dirty.width() * dirty.height(), child->width() * child->height() / 20);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Painted rows in the column of document x.
int strokeWidthAt(const WidgetChild& child, int x)
{
    const vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
    int rows = 0;
    for (int y = 0; y < child.document()->height; ++y)
        rows += (layer.store32.GetPixel(x, y) >> 24) > 127 ? 1 : 0;
    return rows;
}

TEST_F(CanvasWindowTest, APenStrokeOfRisingPressureIsWiderWhereThePressureWasHigher)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(30.0, true, false, 0.0);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const double y = child->height() * 0.4;
    const double x0 = child->width() * 0.15;
    const double x1 = child->width() * 0.75;
    pen(child, QEvent::TabletPress, QPointF(x0, y), 0.05);
    const int steps = 60;
    for (int i = 1; i <= steps; ++i)
        pen(child, QEvent::TabletMove, QPointF(x0 + (x1 - x0) * i / steps, y), 0.05 + 0.9 * i / steps);
    pen(child, QEvent::TabletRelease, QPointF(x1, y), 0.0);

    const QPoint a = docPoint(*child, QPointF(x0, y));
    const QPoint b = docPoint(*child, QPointF(x1, y));
    const int quarter = a.x() + (b.x() - a.x()) / 4;
    const int threeQuarters = a.x() + (b.x() - a.x()) * 3 / 4;
    const int thin = strokeWidthAt(*child, quarter);
    const int thick = strokeWidthAt(*child, threeQuarters);
    EXPECT_GT(thin, 0);
    EXPECT_GT(thick, thin + 3) << thin << " " << thick;
    // Only along the path: nothing 40 pixels above or below it.
    EXPECT_EQ(alphaAt(*child, QPoint(threeQuarters, a.y() - 40)), 0);
    EXPECT_EQ(alphaAt(*child, QPoint(threeQuarters, a.y() + 40)), 0);

    window->onEditMenu();
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), blank);
}

TEST_F(CanvasWindowTest, WheelStepsZoomOncePer120AndTheRemainderCarriesOver)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const auto zoom = [child] { return child->editor().View()->transform->zoom; };
    const auto wheel = [child](int delta) {
        QWheelEvent e(QPointF(100, 100), child->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(child, &e);
    };
    const struct {
        std::vector<int> deltas;
        int zoomSteps; // +1 in, -1 out
    } kCases[] = {
        {{60}, 0},           // half a notch: nothing yet
        {{60}, -1},          // the second half, away from the user: out
        {{-240}, 1},         // a big turn toward the user still zooms once
        {{-60, -60}, 1},     // two halves toward the user
    };
    for (const auto& c : kCases) {
        const double before = zoom();
        for (int d : c.deltas)
            wheel(d);
        if (c.zoomSteps == 0)
            EXPECT_DOUBLE_EQ(zoom(), before);
        else if (c.zoomSteps > 0)
            EXPECT_GT(zoom(), before);
        else
            EXPECT_LT(zoom(), before);
    }
}

TEST_F(CanvasWindowTest, CtrlSemicolonZoomsInAndEscapeDropsTheHeldRightButton)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const double before = child->editor().View()->transform->zoom;
    vorn::SetKeyHeld(vorn::kVkControl);
    QKeyEvent semicolon(QEvent::KeyPress, Qt::Key_Semicolon, Qt::ControlModifier, QStringLiteral(";"));
    child->onKeyPress(&semicolon);
    EXPECT_GT(child->editor().View()->transform->zoom, before);
    vorn::ClearHeldKeys();

    // Right button down: a left click is ignored until Escape.
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const QPointF p(child->width() * 0.5, child->height() * 0.5);
    QMouseEvent right(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(child, &right);
    drag(child, p, p + QPointF(40, 0));
    EXPECT_EQ(layerPixels(*child), blank);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    child->onKeyPress(&escape);
    drag(child, p, p + QPointF(40, 0));
    EXPECT_NE(layerPixels(*child), blank);
}

} // namespace canvas_window_test

namespace canvas_window_test {

TEST_F(CanvasWindowTest, OneFingerPaintsAndTwoFingersPinchTheZoom)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // A finger draws as the left button does.
    vorn::GetEngineContext()->SetDefaultPointerButton(1);
    QTouchDevice* device = QTest::createTouchDevice();
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const QPoint c(child->width() / 2, child->height() / 2);

    QWidget* w = child;
    QTest::touchEvent(child, device).press(0, c, w);
    for (int i = 1; i <= 10; ++i)
        QTest::touchEvent(child, device).move(0, c + QPoint(4 * i, 0), w);
    QTest::touchEvent(child, device).release(0, c + QPoint(40, 0), w);
    EXPECT_NE(layerPixels(*child), blank);
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);

    // Two fingers moving apart zoom in and paint nothing.
    const double before = child->editor().View()->transform->zoom;
    QTest::touchEvent(child, device).press(0, c - QPoint(30, 0), w).press(1, c + QPoint(30, 0), w);
    for (int i = 1; i <= 10; ++i)
        QTest::touchEvent(child, device).move(0, c - QPoint(30 + 6 * i, 0), w).move(1, c + QPoint(30 + 6 * i, 0), w);
    QTest::touchEvent(child, device).release(0, c - QPoint(90, 0), w).release(1, c + QPoint(90, 0), w);
    EXPECT_GT(child->editor().View()->transform->zoom, before * 1.5);
    EXPECT_EQ(layerPixels(*child), painted);
    EXPECT_EQ(child->editor().PointerCount(), 0);
    vorn::GetEngineContext()->SetDefaultPointerButton(0);
}

} // namespace canvas_window_test
