// The canvas window in the real main window: File > New makes one that
// shows its document, the mouse and the pen paint along their path only,
// and Edit > Undo and Redo take a stroke back and bring it again.
#include "canvas_window_fixture.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/tool_settings.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/engine_settings.h"
#include "engine/support/clock.h"
#include "engine/document/selection.h"
#include "engine/history/manga_history.h"
#include "engine/view/view_transform.h"
#include "platform/key_state.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/paste_tile.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/widget_bg.h"
#include "ui/dialogs/widget_color_plain.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/panels/widget_navi.h"
#include "ui/kit/widget_processing.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui/panels/panel_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace canvas_window_test {

using canvas_window_fixture::CanvasWindowTest;

// Goes through the real File > New action. newCanvas() has to arm its answer to the dialog before
// it triggers the action, because the modal dialog holds up the trigger until it has been
// answered.
TEST_F(CanvasWindowTest, FileNewMakesACanvasWindowOfThePresetSize)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72")); // A6 at 72 dpi
    // newCanvas() gives null when the current child is not a canvas window, so the test stops here
    // instead of reading through the pointer.
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isReady());
    EXPECT_EQ(child->windowTitle(), "Untitled");
    const vorn::CMangaDocument& doc = *child->document();
    // 10.5 x 14.8 cm at 72 dpi, whole pixels.
    EXPECT_EQ(doc.width, static_cast<int>(10.5 * 72 / 2.54));
    // The cast cuts the fraction off: 10.5 cm gives 297.6 and 14.8 cm gives 419.5, so the page is
    // 297 x 419 and not 298 x 420.
    EXPECT_EQ(doc.height, static_cast<int>(14.8 * 72 / 2.54));
    EXPECT_EQ(doc.GetResolution(), 72);
    EXPECT_EQ(doc.layers.Count(), 1);
    EXPECT_FALSE(child->hasUnsavedChanges());
    // The File menu's handler is called directly, in place of opening the menu, and the actions'
    // enabled states are read only after it has run.
    window->onFileMenu();
    EXPECT_TRUE(window->ui->action_FileSave->isEnabled());
    EXPECT_TRUE(window->ui->action_FileNew->isEnabled());
}

// The window title: the file name, with env/fullPath also the path (never
// for an untitled document), and the profile the document is shown in.
TEST_F(CanvasWindowTest, TheTitleNamesTheFileItsPathOnRequestAndTheProfileInUse)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // The path option is switched on while the document is still untitled, so the unchanged title
    // shows that an untitled document gets no path even on request.
    window->options.fullPath = true;
    child->updateWindowTitle(QString());
    EXPECT_EQ(child->windowTitle(), "Untitled");

    const QString path = QStringLiteral("/home/ann/pages/page 1.kvx");
    // Nothing is written to disk. The title is built from the document's name, so setting that
    // name is enough to stand for a saved file.
    child->document()->name = path.toStdWString();
    child->updateWindowTitle(QString());
    EXPECT_EQ(child->windowTitle(), "page 1.kvx - " + path);
    window->options.fullPath = false;
    child->updateWindowTitle(QString());
    EXPECT_EQ(child->windowTitle(), "page 1.kvx");

    // The profile is loaded first and colour management enabled later, so the two title checks
    // that follow differ only in that switch: a loaded profile alone must not appear in the title.
    vorn::CColorManager& cms = *child->document()->colorManager;
    const std::vector<std::uint8_t> bytes = vorn::test::SrgbProfileBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(cms.SetRgbProfileData(bytes.data(), static_cast<int>(bytes.size())));
    const QString profile = QString::fromStdString(cms.GetRgbProfileName());
    // With an empty name the expected title below would hold an empty pair of brackets and prove
    // little, so the profile must have a name.
    ASSERT_FALSE(profile.isEmpty());
    child->updateWindowTitle(QString());
    EXPECT_EQ(child->windowTitle(), "page 1.kvx") << "colour management off";
    cms.SetEnabled(true);
    child->updateWindowTitle(QString());
    EXPECT_EQ(child->windowTitle(), "page 1.kvx < " + profile + " >");
    cms.SetEnabled(false);
}

// Compares copies of the whole active layer taken before the stroke, after it, after Undo and
// after Redo, so a single pixel left different anywhere on the layer fails the test.
TEST_F(CanvasWindowTest, AMouseDragPaintsAlongItsPathAndUndoRestoresTheLayerByteForByte)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    // Points are fractions of the canvas widget's size, so the stroke stays inside the view
    // whatever size the window gives it. Both ends share one height, which makes the path
    // horizontal.
    const QPointF from(child->width() * 0.3, child->height() * 0.4);
    const QPointF to(child->width() * 0.6, child->height() * 0.4);
    drag(child, from, to);

    const QPoint a = docPoint(*child, from);
    const QPoint b = docPoint(*child, to);
    // Pixels are read in document coordinates, so both ends are converted first. The path is
    // level, so the midpoint needs only the mean of the two x values and can take its y from
    // either end.
    const QPoint middle((a.x() + b.x()) / 2, a.y());
    // Above 127 means more than half opaque, which leaves room for a brush that does not reach
    // full alpha.
    EXPECT_GT(alphaAt(*child, middle), 127);
    // Far above and below the path nothing changed.
    EXPECT_EQ(alphaAt(*child, QPoint(middle.x(), middle.y() - 60)), 0);
    EXPECT_EQ(alphaAt(*child, QPoint(middle.x(), middle.y() + 60)), 0);
    EXPECT_TRUE(child->hasUnsavedChanges());
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);
    // If the stroke had changed nothing, the Undo and Redo comparisons below would pass without
    // testing anything.
    ASSERT_NE(painted, blank);

    // The Edit menu's handler runs before the action's enabled state is read, and again before
    // Redo, because the undo has changed what can be redone.
    window->onEditMenu();
    ASSERT_TRUE(window->ui->action_EditUndo->isEnabled());
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), blank);
    // Undoing the only stroke brings the document back to its unmodified state as well as its
    // pixels.
    EXPECT_FALSE(child->hasUnsavedChanges());

    window->onEditMenu();
    ASSERT_TRUE(window->ui->action_EditRedo->isEnabled());
    window->ui->action_EditRedo->trigger();
    EXPECT_EQ(layerPixels(*child), painted);
}

// Reads the area of the last partial repaint after a short stroke is under way, and checks both
// where it lies and how large it is.
TEST_F(CanvasWindowTest, TheRepaintAfterADabCoversOnlyThePatch)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const QPointF p(child->width() * 0.5, child->height() * 0.5);
    // The stroke's first samples may show the whole view once; from then on
    // each dab repaints its patch.
    mouse(child, QEvent::MouseButtonPress, p);
    // Four moves of 6 pixels take the pointer to 24. The fifth, to 30, is the one whose repaint is
    // measured.
    for (int i = 1; i <= 4; ++i)
        mouse(child, QEvent::MouseMove, p + QPointF(6 * i, 0));
    const QPointF last = p + QPointF(30, 0);
    mouse(child, QEvent::MouseMove, last);
    // Read before the button is released, so that it describes the repaint of the last move and
    // not one that the end of the stroke may cause.
    const QRect dirty = child->lastDirtyRepaint();
    mouse(child, QEvent::MouseButtonRelease, last);
    // An empty rectangle would satisfy the size limit below without showing that anything had been
    // repainted.
    ASSERT_FALSE(dirty.isEmpty());
    // The patch lies on the stroke (which may trail the pointer a little).
    const QRect band = QRectF(p, last).toAlignedRect().adjusted(-40, -40, 40, 40);
    // The band runs from the press to the last point, 30 pixels, widened by 40 on each side: about
    // 110 x 80 pixels.
    EXPECT_TRUE(band.contains(dirty));
    // A small brush at a small zoom: far smaller than the window.
    EXPECT_LT(dirty.width() * dirty.height(), child->width() * child->height() / 20);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Painted rows in the column of document x.
int strokeWidthAt(const WidgetChild& child, int x)
{
    // Counts the painted pixels of one column over the full document height. They need not be
    // adjacent, so the count equals the stroke's width only where a single stroke crosses that
    // column.
    const vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
    int rows = 0;
    // A row counts when its alpha, the top byte of the pixel, is above 127, so the faint edge of a
    // soft stroke adds nothing to the width.
    for (int y = 0; y < child.document()->height; ++y)
        rows += (layer.store32.GetPixel(x, y) >> 24) > 127 ? 1 : 0;
    return rows;
}

// Draws one level pen stroke whose pressure climbs from end to end, then measures its width at one
// quarter and at three quarters of its length.
TEST_F(CanvasWindowTest, APenStrokeOfRisingPressureIsWiderWhereThePressureWasHigher)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // The brush is set here so that the widths measured do not depend on whichever brush the
    // program starts with.
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(30.0, true, false, 0.0);
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const double y = child->height() * 0.4;
    const double x0 = child->width() * 0.15;
    const double x1 = child->width() * 0.75;
    // The pen lands at pressure 0.05 and each of the 60 moves adds 0.015, so the last move arrives
    // at 0.95. The release repeats the last position with pressure 0.
    pen(child, QEvent::TabletPress, QPointF(x0, y), 0.05);
    const int steps = 60;
    for (int i = 1; i <= steps; ++i)
        pen(child, QEvent::TabletMove, QPointF(x0 + (x1 - x0) * i / steps, y), 0.05 + 0.9 * i / steps);
    pen(child, QEvent::TabletRelease, QPointF(x1, y), 0.0);

    const QPoint a = docPoint(*child, QPointF(x0, y));
    const QPoint b = docPoint(*child, QPointF(x1, y));
    // The pressure rises evenly with distance, so at a quarter of the way it is about 0.28 and at
    // three quarters about 0.73. Both columns lie away from the ends of the stroke.
    const int quarter = a.x() + (b.x() - a.x()) / 4;
    const int threeQuarters = a.x() + (b.x() - a.x()) * 3 / 4;
    const int thin = strokeWidthAt(*child, quarter);
    const int thick = strokeWidthAt(*child, threeQuarters);
    // Requires paint at the light end too, since a stroke missing there would also make the heavy
    // end look wider.
    EXPECT_GT(thin, 0);
    EXPECT_GT(thick, thin + 3) << thin << " " << thick;
    // Only along the path: nothing 40 pixels above or below it.
    EXPECT_EQ(alphaAt(*child, QPoint(threeQuarters, a.y() - 40)), 0);
    EXPECT_EQ(alphaAt(*child, QPoint(threeQuarters, a.y() + 40)), 0);

    // A single Undo has to remove the whole stroke, with all its 60 moves, and leave the layer as
    // it was before the pen came down.
    window->onEditMenu();
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(layerPixels(*child), blank);
}

// All the cases run on one canvas in the order listed, because the part of a wheel turn left over
// from one case is meant to count in the next.
TEST_F(CanvasWindowTest, WheelStepsZoomOncePer120AndTheRemainderCarriesOver)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const auto zoom = [child] { return child->editor().View()->transform->zoom; };
    const auto wheel = [child](int delta) {
        // Only the angle delta is filled in and the pixel delta stays empty, as with an ordinary
        // mouse wheel, where one notch is 120.
        QWheelEvent e(QPointF(100, 100), child->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(child, &e);
    };
    // The rows cannot be reordered. The first leaves 60 over, the second brings the sum to 120 and
    // zooms out; after that nothing is left, so the last row's two turns of -60 add up to one
    // notch by themselves.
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
        // The zoom is taken afresh for each row, so a row is judged against where the previous one
        // left the view.
        const double before = zoom();
        for (int d : c.deltas)
            wheel(d);
        // Half a notch must leave the zoom exactly as it was. For the other rows the sign of
        // zoomSteps chooses the direction the zoom has to move in.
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
    // Ctrl goes into the engine's held-key table as well as the event's modifiers, because the key
    // press is handed straight to the window and no real key is down to be recorded.
    vorn::SetKeyHeld(vorn::kVkControl);
    QKeyEvent semicolon(QEvent::KeyPress, Qt::Key_Semicolon, Qt::ControlModifier, QStringLiteral(";"));
    child->onKeyPress(&semicolon);
    EXPECT_GT(child->editor().View()->transform->zoom, before);
    // Cleared before the mouse part, so that the drags below are plain left drags and not drags
    // with Ctrl held.
    vorn::ClearHeldKeys();

    // Right button down: a left click is ignored until Escape, even with
    // the right button still held.
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    const QPointF p(child->width() * 0.5, child->height() * 0.5);
    const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
    // No release is ever sent for this press. The right button therefore counts as held through
    // both drags below, and only the Escape between them differs.
    QMouseEvent right(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(child, &right);
    // One left drag of 40 pixels in 20 moves. The events report both buttons as held, and the left
    // button's release still reports the right one.
    const auto leftDrag = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, p, Qt::LeftButton, both, Qt::NoModifier);
        QCoreApplication::sendEvent(child, &press);
        for (int i = 1; i <= 20; ++i) {
            QMouseEvent move(QEvent::MouseMove, p + QPointF(2 * i, 0), Qt::NoButton, both, Qt::NoModifier);
            QCoreApplication::sendEvent(child, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, p + QPointF(40, 0), Qt::LeftButton, Qt::RightButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(child, &release);
    };
    // The same drag is run twice: the first must leave the layer untouched, the second, after
    // Escape, must paint.
    leftDrag();
    EXPECT_EQ(layerPixels(*child), blank);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    child->onKeyPress(&escape);
    leftDrag();
    EXPECT_NE(layerPixels(*child), blank);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Sends a one-finger stroke and then a two-finger pinch through a synthetic touch device, and
// compares layer and zoom after each.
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
    // Each touchEvent() statement sends its event when the temporary it returns is destroyed, at
    // the end of the statement. Points chained in one statement therefore arrive together, which
    // the pinch below relies on.
    QTest::touchEvent(child, device).press(0, c, w);
    for (int i = 1; i <= 10; ++i)
        QTest::touchEvent(child, device).move(0, c + QPoint(4 * i, 0), w);
    QTest::touchEvent(child, device).release(0, c + QPoint(40, 0), w);
    EXPECT_NE(layerPixels(*child), blank);
    // Kept as the state the pinch has to preserve, since its two fingers move over the same part
    // of the canvas.
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);

    // Two fingers moving apart zoom in and paint nothing.
    const double before = child->editor().View()->transform->zoom;
    // The fingers start 60 pixels apart and end 180 apart, three times the distance. The check
    // below asks only for more than 1.5 times the zoom, so the exact response is left open.
    QTest::touchEvent(child, device).press(0, c - QPoint(30, 0), w).press(1, c + QPoint(30, 0), w);
    for (int i = 1; i <= 10; ++i)
        QTest::touchEvent(child, device).move(0, c - QPoint(30 + 6 * i, 0), w).move(1, c + QPoint(30 + 6 * i, 0), w);
    QTest::touchEvent(child, device).release(0, c - QPoint(90, 0), w).release(1, c + QPoint(90, 0), w);
    EXPECT_GT(child->editor().View()->transform->zoom, before * 1.5);
    EXPECT_EQ(layerPixels(*child), painted);
    // Both lifted fingers must be gone from the editor. A pointer left behind would still be
    // counted when the next touch begins.
    EXPECT_EQ(child->editor().PointerCount(), 0);
    // Put back because the setting belongs to the engine context and not to this canvas window.
    vorn::GetEngineContext()->SetDefaultPointerButton(0);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Chooses each tool by its action and reads the canvas cursor afterwards.
TEST_F(CanvasWindowTest, TheCursorFollowsTheTool)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const QPointF p(child->width() * 0.5, child->height() * 0.5);
    const struct {
        QAction* tool;
        Qt::CursorShape shape;
    } kCases[] = {
        {window->ui->action_ToolHand, Qt::OpenHandCursor},
        {window->ui->action_ToolBrush, Qt::BitmapCursor},
        {window->ui->action_ToolSpoit, Qt::BitmapCursor},
    };
    for (const auto& c : kCases) {
        c.tool->trigger();
        // The cursor is read only once the pointer has moved over the canvas with the new tool
        // active.
        mouse(child, QEvent::MouseMove, p);
        EXPECT_EQ(child->cursor().shape(), c.shape) << c.tool->objectName().toStdString();
    }
    // The brush's own picture, with its point at the tip.
    window->ui->action_ToolBrush->trigger();
    mouse(child, QEvent::MouseMove, p);
    // The brush and the spoit both report a bitmap cursor, so the shape alone does not identify
    // the picture. The hot spot at the top left corner is checked for the brush in addition.
    EXPECT_EQ(child->cursor().hotSpot(), QPoint(0, 0));
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Checks page sizes in pixels at print resolutions, then takes the dialog's second tab for the
// comic page.
TEST_F(CanvasWindowTest, PaperPresetsAndTheComicPageGiveTheirCanvasThroughFileNew)
{
    // The sizes are millimetres / 25.4 x dpi with the fraction cut off. A4 is 210 x 297 mm, so at
    // 350 dpi 2893.7 x 4092.5 becomes 2893 x 4092.
    const struct {
        int preset;
        const char* dpi;
        int width;
        int height;
    } kCases[] = {
        {3, "350", 2893, 4092}, // A4
        {3, "600", 4960, 7015},
        {9, "350", 2507, 3541}, // JIS B5, 182 x 257 mm
    };
    for (const auto& c : kCases) {
        WidgetChild* child = newCanvas(c.preset, QLatin1String(c.dpi));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->document()->width, c.width) << c.preset << " " << c.dpi;
        EXPECT_EQ(child->document()->height, c.height) << c.preset << " " << c.dpi;
        EXPECT_EQ(child->document()->GetResolution(), QByteArray(c.dpi).toInt());
        // Larger than the view: shown whole.
        EXPECT_LT(child->editor().View()->transform->zoom, 0.5);
        // Each canvas is closed before the next is made, and its events are processed, so the
        // large pages do not pile up. Nothing has been painted on it.
        window->ui->action_FileClose->trigger();
        QCoreApplication::processEvents();
    }

    // newCanvas() fills in the standard page, so the dialog is answered by hand here: the second
    // tab is chosen and accepted with the values it already shows.
    test::answerNextModal<DialogNew>([](DialogNew* dialog) {
        dialog->tabs()->setCurrentIndex(1);
        dialog->accept();
    });
    window->ui->action_FileNew->trigger();
    auto* comic = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(comic->document()->width, 4866);
    EXPECT_EQ(comic->document()->height, 7228);
    EXPECT_TRUE(comic->document()->comicGuide.enabled);
    EXPECT_TRUE(comic->document()->comicGuide.visible);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Turns left, turns right and mirrors a painted page, checking size, pixels and view centre on the
// way, then undoes all three.
TEST_F(CanvasWindowTest, TurningTheCanvasKeepsTheViewOnItsPointAndUndoes)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    // The stroke slopes and runs from 0.3 to 0.6 of the width, so it is not symmetrical about the
    // middle and mirroring must change the layer.
    drag(child, QPointF(child->width() * 0.3, child->height() * 0.3), QPointF(child->width() * 0.6, child->height() * 0.4));
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);
    const int w = child->document()->width;
    const int h = child->document()->height;
    double cx = 0.0;
    double cy = 0.0;
    // The view's centre is noted in document coordinates, so it can be compared after the page has
    // been turned away and back.
    child->editor().View()->GetViewCenterInDoc(cx, cy);

    window->onEditMenu();
    window->ui->action_EditRotateLeft->trigger();
    // A quarter turn swaps the sides: 297 x 419 becomes 419 x 297.
    EXPECT_EQ(child->document()->width, h);
    EXPECT_EQ(child->document()->height, w);
    window->onEditMenu();
    window->ui->action_EditRotateRight->trigger();
    EXPECT_EQ(layerPixels(*child), painted);
    double x = 0.0;
    double y = 0.0;
    child->editor().View()->GetViewCenterInDoc(x, y);
    // One document pixel of difference is allowed for rounding over the two turns.
    EXPECT_NEAR(x, cx, 1.0);
    EXPECT_NEAR(y, cy, 1.0);

    window->onEditMenu();
    window->ui->action_EditMirror->trigger();
    EXPECT_NE(layerPixels(*child), painted);
    // Three turns, three undo steps.
    for (int i = 0; i < 3; ++i) {
        window->onEditMenu();
        window->ui->action_EditUndo->trigger();
    }
    // The layer returns to the painted state and not to a blank one: the three undos take back the
    // turns and leave the stroke before them.
    EXPECT_EQ(layerPixels(*child), painted);
    EXPECT_EQ(child->document()->width, w);
}

// With View > Brush Size off no circle follows the pointer, but while
// Ctrl+Alt and a drag change the brush's size the circle shows it.
TEST_F(CanvasWindowTest, TheBrushCircleShowsWhileADragSizesTheBrush)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    window->setBrushTool();
    // The option is remembered and written back at the end, because the test changes it in the
    // engine's settings.
    const bool option = vorn::GetEngineContext()->settings->showBrushSize;
    // A reference to the live brush, so the size the drag gives it is seen by the checks and by
    // ringShown.
    vorn::CBrushInfo& brush = *vorn::GetEngineContext()->tools->CurrentBrush();
    brush.SetSizeParams(20.0, true, false, 0.0);
    // Sent by hand, because the mouse events here are synthetic and no real pointer enters the
    // widget.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(child, &enter);

    // A dark pixel of the circle's outer ring beside the pointer, on screen.
    const auto ringShown = [&](QPointF at) {
        // Takes the picture from the screen, not by rendering the widget afresh, so it shows what
        // has really been painted there.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        // The circle's diameter on screen, made odd so that it has a middle pixel. A brush of 20
        // at zoom 1 gives 21, and the ring is looked for 10 pixels to either side.
        const int d = static_cast<int>(std::lround(child->editor().View()->transform->zoom * brush.size)) | 1;
        const QPoint centre = child->mapTo(window.get(), at.toPoint());
        int dark = 0;
        // Looks at a 5 x 5 square on the left and one on the right. One dark pixel is enough, so
        // the ring may be off by up to two pixels.
        for (const int side : {-1, 1})
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QColor c = screen.pixelColor(centre.x() + side * (d / 2) + dx, centre.y() + dy);
                    dark += c.red() < 80 && c.green() < 80 && c.blue() < 80;
                }
        return dark > 0;
    };
    const QPointF shown(child->width() * 0.3, child->height() * 0.3);
    // First shows the circle with the option on. Unless ringShown can find a ring that is there,
    // not finding one later would mean nothing.
    vorn::GetEngineContext()->settings->showBrushSize = true;
    mouse(child, QEvent::MouseMove, shown);
    EXPECT_TRUE(ringShown(shown)) << "no circle with View > Brush Size";
    vorn::GetEngineContext()->settings->showBrushSize = false;
    // Repaints the whole view, so that no remnant of the first circle is left, and the next check
    // uses a different point as well.
    child->requestFullRepaint();
    const QPointF p(child->width() * 0.4, child->height() * 0.5);
    mouse(child, QEvent::MouseMove, p);
    EXPECT_FALSE(ringShown(p)) << "a circle without View > Brush Size";

    // The two keys are entered in the held-key table and also delivered as key presses, since the
    // window is called directly and no keyboard is involved.
    vorn::SetKeyHeld(vorn::kVkControl);
    vorn::SetKeyHeld(vorn::kVkAlt);
    for (const int key : {Qt::Key_Control, Qt::Key_Alt}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::ControlModifier | Qt::AltModifier);
        child->onKeyPress(&down);
    }
    const std::vector<vorn::TBpp32> blank = layerPixels(*child);
    mouse(child, QEvent::MouseButtonPress, p);
    QPointF q = p;
    for (int i = 1; i <= 8; ++i) {
        q = p + QPointF(5.0 * i, 0.0);
        mouse(child, QEvent::MouseMove, q);
    }
    // The size is read while the button is still down, and so is the ring below, because the
    // circle is expected only during the drag. ringShown works out the ring's place from the new
    // size.
    EXPECT_GT(brush.size, 20.0) << "the drag did not size the brush";
    EXPECT_TRUE(ringShown(q)) << "no circle while the drag sizes the brush";
    mouse(child, QEvent::MouseButtonRelease, q);
    // The keys are let go before the layer is compared, and the held-key table is emptied as well,
    // so neither outlasts the test.
    for (const int key : {Qt::Key_Alt, Qt::Key_Control}) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        child->onKeyRelease(&up);
    }
    vorn::ClearHeldKeys();
    EXPECT_EQ(layerPixels(*child), blank) << "sizing the brush painted";
    vorn::GetEngineContext()->settings->showBrushSize = option;
}

// The navigator's buttons and wheel step the canvas window's view through
// the window's own commands: the buttons follow the view, and zooming waits
// while a material paste is pending on the window, turning does not.
TEST_F(CanvasWindowTest, TheNavigatorStepsTheViewThroughTheCanvasWindow)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    WidgetNavi* navi = panelRegistry().naviPanel;
    ASSERT_NE(navi, nullptr);
    // A reference to the canvas's own transform, so each check sees what the navigator's last
    // command did to it.
    vorn::CViewTransform& view = *child->editor().View()->transform;
    const auto wheel = [navi](int delta) {
        QWheelEvent e(QPointF(10, 10), navi->main->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(navi->main, &e);
    };

    // The zoom the new canvas opened with is the starting point. The steps are compared by
    // direction only, not by an exact factor.
    const double fitted = view.zoom;
    navi->panel->actionZoomIn->trigger();
    const double in = view.zoom;
    EXPECT_GT(in, fitted);
    wheel(120);
    EXPECT_LT(view.zoom, in) << "a wheel step away from the user zooms out";
    navi->panel->actionFlip->trigger();
    EXPECT_TRUE(view.IsMirrored());
    EXPECT_TRUE(navi->panel->actionFlip->isChecked());
    navi->panel->actionRight->trigger();
    EXPECT_NE(view.angle, 0.0);
    EXPECT_TRUE(navi->panel->actionNorot->isEnabled());
    // One command clears both the turn and the flip, so the angle, the mirror state and both
    // buttons are checked after it.
    navi->panel->actionNorot->trigger();
    EXPECT_EQ(view.angle, 0.0);
    EXPECT_FALSE(view.IsMirrored());
    EXPECT_FALSE(navi->panel->actionFlip->isChecked());
    EXPECT_FALSE(navi->panel->actionNorot->isEnabled());

    QTemporaryDir folder;
    const QString tilePath = vorn::test::SavePasteTile(folder);
    ASSERT_FALSE(tilePath.isEmpty());
    WidgetMaterialPaste& bar = *window->central->materialPasteBar;
    bar.beginPaste(10.0, 12.0, tilePath, true);
    // The checks on zooming mean something only while a paste is pending, so the test stops if
    // none has begun.
    ASSERT_TRUE(child->hasPendingMaterialPaste());
    const double zoom = view.zoom;
    // Zooming in and then out could cancel out and hide a missing wait. The wheel step toward the
    // user that follows would still leave the view zoomed in.
    navi->panel->actionZoomIn->trigger();
    navi->panel->actionZoomOut->trigger();
    wheel(-120);
    EXPECT_DOUBLE_EQ(view.zoom, zoom) << "zoomed under a pending paste";
    navi->panel->actionLeft->trigger();
    EXPECT_NE(view.angle, 0.0) << "turning the view also waited";
    // With the paste cancelled, the button that had no effect a moment ago must zoom again.
    bar.cancelPaste();
    navi->panel->actionZoomIn->trigger();
    EXPECT_GT(view.zoom, zoom);
}

// The text bar's AntiAliasing box is what a new text starts with.
TEST_F(CanvasWindowTest, ANewTextStartsWithTheTextBarsAntiAliasing)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    window->setTextTool();
    QCheckBox* box = window->optionBars->textAACheck;
    ASSERT_NE(box, nullptr);
    const int layers = child->document()->LayerCount();
    const QPointF at(child->width() * 0.4, child->height() * 0.4);
    // The sequence goes from off to on and back, so a value that sticks after its first use is
    // noticed.
    for (const bool checked : {false, true, false}) {
        box->setChecked(checked);
        // The dialog's remembered value is set to the opposite of the box, so a dialog that
        // started from it and not from the text bar would show the wrong state.
        DialogText::lastAntiAlias = !checked;
        // Starts as the wrong answer, so the check also fails if the dialog never opens.
        bool shown = !checked;
        test::answerNextModal<DialogText>([&shown](DialogText* d) {
            shown = d->antiAliasCheck->isChecked();
            d->reject();
        });
        mouse(child, QEvent::MouseMove, at);
        mouse(child, QEvent::MouseButtonPress, at);
        mouse(child, QEvent::MouseButtonRelease, at);
        EXPECT_EQ(shown, checked);
        EXPECT_EQ(child->document()->LayerCount(), layers) << "a cancelled text left its layer";
    }
}

// The new canvas's background swatch opens the background colour dialog,
// which has no canvas to preview on yet: the document already open keeps
// its background, and the new one gets the colour picked.
TEST_F(CanvasWindowTest, TheNewCanvasSwatchPicksAColourWithoutTouchingTheOpenDocument)
{
    WidgetChild* open = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(open, nullptr);
    open->document()->checkerBG = 0;
    const vorn::TBpp32 openBackground = open->document()->bgColor;

    vorn::TBpp32 picked = 0;
    // The open document's background is recorded while the picker is still up. A preview put back
    // on closing would go unnoticed in a check made afterwards.
    vorn::TBpp32 openWhilePicking = 0;
    test::answerNextModal<DialogNew>([&](DialogNew* dialog) {
        WidgetNewStandard& page = *dialog->standardPage();
        page.paperCombo()->setCurrentIndex(5);
        page.resolutionCombo()->setEditText(QStringLiteral("72"));
        // The answer for the inner dialog is armed from within the outer one's, just before the
        // click on the swatch that opens it. That click returns only when the colour dialog has
        // closed.
        test::answerNextModal<DialogBgColor>([&](DialogBgColor* d) {
            const QPoint at(d->picker->width() / 3, d->picker->height() / 2);
            QTest::mousePress(d->picker, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(d->picker, Qt::LeftButton, Qt::NoModifier, at);
            // Read after the click on the picker and before accept(), so it is the very colour the
            // new document is later compared with.
            picked = d->selectedColor();
            openWhilePicking = open->document()->bgColor;
            d->accept();
        });
        QTest::mouseClick(page.swatch(), Qt::LeftButton);
        EXPECT_EQ(page.backgroundIndex(), 1) << "the swatch did not select Color";
        dialog->accept();
    });
    window->ui->action_FileNew->trigger();
    auto* made = dynamic_cast<WidgetChild*>(window->currentChild());
    ASSERT_NE(made, nullptr);
    // If no new window had been made, the current child would still be the old document, and the
    // checks below would compare it with itself.
    ASSERT_NE(made, open);
    EXPECT_EQ(openWhilePicking, openBackground) << "the picker previewed on the open document";
    EXPECT_EQ(open->document()->bgColor, openBackground);
    EXPECT_EQ(made->document()->checkerBG, 0);
    EXPECT_EQ(made->document()->bgColor, picked);
    // A picked colour of opaque white would not show that the click on the picker had chosen
    // anything.
    EXPECT_NE(picked, 0xffffffffu);
}

// Turning, resizing, resampling and trimming the canvas and reading and
// writing layered files run under the busy indicator: the window keeps
// painting and running its timers while they work, and the indicator is
// put away when they end.
TEST_F(CanvasWindowTest, LongDocumentWorkRunsUnderTheBusyIndicator)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    for (int i = 0; i < 3; ++i)
        window->ui->action_LayerAdd32->trigger();
    // Layers with pixels, which the work has to go through.
    vorn::CMangaDocument& doc = *child->document();
    // Each layer is filled completely and opaquely, with a value one higher than the layer before,
    // so no layer is empty and no two are alike.
    for (int i = 0; i < doc.LayerCount(); ++i)
        ASSERT_TRUE(doc.GetLayer(i)->store32.FillRect(0, 0, doc.width, doc.height, 0xff204080u + i));
    const WidgetProcessing* indicator = processingIndicator();
    ASSERT_NE(indicator, nullptr);
    QTemporaryDir folder;
    // Replaces the field's text through key events, so the dialog reacts as it does to typing.
    const auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    const auto menu = [this](QAction* action) {
        window->onEditMenu();
        action->trigger();
    };
    // The steps build on each other and must stay in this order: the page is turned, made 300
    // wide, scaled to 200 wide and trimmed to 60, then saved to the files that the last two steps
    // open.
    const struct {
        const char* name;
        bool reports; // progress while it runs
        std::function<void()> run;
    } kSteps[] = {
        {"rotate left", true, [&] { menu(window->ui->action_EditRotateLeft); }},
        {"mirror", true, [&] { menu(window->ui->action_EditMirror); }},
        {"canvas size", true,
         [&] {
             test::answerNextModal<DialogResize>([&](DialogResize* d) {
                 typeInto(d->widthEdit(), QStringLiteral("300"));
                 d->okButton()->click();
             });
             menu(window->ui->action_EditResize);
         }},
        {"image size", true,
         [&] {
             test::answerNextModal<DialogReso>([&](DialogReso* d) {
                 typeInto(d->widthEdit(), QStringLiteral("200"));
                 d->okButton()->click();
             });
             menu(window->ui->action_EditResolution);
         }},
        {"trim", true,
         [&] {
             vorn::CMangaSelection& selection = *child->document()->CurrentSelectionMask();
             // The rectangle starts at 10, 10 and is 60 wide and 50 high, which gives the final
             // width of 60 checked at the end.
             ASSERT_TRUE(selection.mask.FillRect(10, 10, 60, 50, 255));
             // The mask was filled directly, so the outline has to be rebuilt from it to match the
             // new selection.
             selection.outline.Build(selection.mask);
             test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->done(QMessageBox::Yes); });
             menu(window->ui->action_EditTrimming);
         }},
        {"save psd", true, [&] { EXPECT_TRUE(child->saveToPath(folder.filePath(QStringLiteral("a.psd")))); }},
        {"save kvx", false, [&] { EXPECT_TRUE(child->saveToPath(folder.filePath(QStringLiteral("a.kvx")))); }},
        {"open psd", true,
         [&] { EXPECT_NE(window->openDocument(folder.filePath(QStringLiteral("a.psd")), false), nullptr); }},
        {"open kvx", true,
         [&] {
             // The canvas last saved itself as a.kvx. Saving it as b.kvx first means that a.kvx is
             // then opened as a separate document. Saving this format reports no progress, so the
             // ticks of this step come from the opening.
             EXPECT_TRUE(child->saveToPath(folder.filePath(QStringLiteral("b.kvx"))));
             EXPECT_NE(window->openDocument(folder.filePath(QStringLiteral("a.kvx")), false), nullptr);
         }},
    };
    int ticksWhileBusy = 0;
    QTimer probe;
    // A timer with interval 0 fires whenever the event loop gets to run. A tick during a step
    // therefore shows that events were still handled while the work went on.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Ticks also come while a step's dialog is open, so only those with the indicator active
        // are counted.
        if (indicator->active)
            ++ticksWhileBusy;
    });
    std::int64_t lastStepEnd = vorn::ElapsedMs();
    for (const auto& step : kSteps) {
        // Progress reports come at most every 100 ms: start once the last
        // step's window has passed.
        (void)QTest::qWaitFor([&] { return vorn::ElapsedMs() - lastStepEnd > 100; });
        ticksWhileBusy = 0;
        // The probe runs only around the step itself, so the wait before it adds no ticks.
        probe.start();
        step.run();
        probe.stop();
        lastStepEnd = vorn::ElapsedMs();
        // Compared both ways: a step marked as reporting must give at least one tick, and saving
        // kvx, which is not, must give none.
        EXPECT_EQ(ticksWhileBusy > 0, step.reports) << step.name;
        EXPECT_FALSE(indicator->active) << step.name;
        EXPECT_TRUE(indicator->isHidden()) << step.name;
    }
    EXPECT_EQ(child->document()->width, 60);
    // The canvas the work was done on, and one window each for the opened psd and kvx files.
    EXPECT_EQ(window->documentWindows().size(), 3u);
}

} // namespace canvas_window_test

namespace canvas_window_test {

// Runs the view commands on a painted page and compares the layer and the undo history with copies
// taken beforehand.
TEST_F(CanvasWindowTest, ViewCommandsChangeTheViewButNeverTheDocument)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(120, 120), QPointF(200, 150));
    const std::vector<vorn::TBpp32> painted = layerPixels(*child);
    // The number of undo steps is kept too, since a view command could leave the pixels alone and
    // still add a step.
    const int steps = child->editor().History()->count;
    // A reference, so it follows the view through all the commands below without being fetched
    // again.
    const vorn::CViewTransform& t = *child->editor().View()->transform;

    child->zoom200();
    EXPECT_DOUBLE_EQ(t.zoom, 2.0);
    child->zoom100();
    EXPECT_DOUBLE_EQ(t.zoom, 1.0);
    child->zoomIn();
    EXPECT_GT(t.zoom, 1.0);
    // Zooming out twice is needed: the first step only takes back the zoom in, the second goes
    // below 1.
    child->zoomOut();
    child->zoomOut();
    EXPECT_LT(t.zoom, 1.0);
    child->flipView();
    EXPECT_TRUE(t.IsMirrored());
    child->rotateViewRight();
    EXPECT_NE(t.angle, 0.0);
    child->resetViewRotation();
    EXPECT_DOUBLE_EQ(t.angle, 0.0);
    EXPECT_FALSE(t.IsMirrored());
    // The two turns should cancel out, but the angle is a floating point sum, so a tiny remainder
    // is allowed. The reset above has to give zero itself.
    child->rotateViewLeft();
    child->rotateViewRight();
    EXPECT_NEAR(t.angle, 0.0, 1e-9);
    // Run last among the view commands, so it has to fit the page from the changed zoom. The check
    // on the height allows one pixel for rounding.
    child->zoomToFit();
    // The whole page is in the view again.
    EXPECT_LE(child->document()->height * t.zoom, child->editor().View()->GetHeight() + 1);

    EXPECT_EQ(layerPixels(*child), painted);
    EXPECT_EQ(child->editor().History()->count, steps);
}

} // namespace canvas_window_test
