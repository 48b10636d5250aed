// A canvas window with a material paste waiting on it: the pointer moves the
// pasted pattern (its cursor says so), except with the hand, which keeps
// scrolling the view; the wheel does not zoom under it; Return applies the
// paste, Escape and a double click drop it.
#include "ui/canvas/widget_child.h"

#include "ui/canvas/tool_cursors.h"
#include "ui/canvas/widget_material_paste.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "engine/view/material_paste.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include "tests/support/layer_pixels.h"
#include "tests/support/paste_tile.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace canvas_material_paste_test {

// Starts a material paste through the paste bar on one canvas window, drives that window with
// mouse, pen, wheel and key events, and compares the layer it ends up with against a second
// window. The second window gets no events: pastedAt places the same tile in it directly through
// the engine's paste object, so its pixels are the expected result. The fixture leaves a paste
// pending before the test body runs, and the layer pixels saved just before that show whether
// anything was committed. Both windows must keep the same document size, window size and zoom, or
// the pixel comparisons mean nothing.
constexpr int kDocW = 120;
constexpr int kDocH = 80;
// The code for the space bar in the program's held-key state, which is kept apart from the Qt key
// events.
constexpr int kSpace = 32;

class CanvasMaterialPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held keys belong to the whole program, so a Space left down by another test would turn
        // the drags here into scrolling.
        vorn::ClearHeldKeys();
        ASSERT_TRUE(dir.isValid());
        tilePath = vorn::test::SavePasteTile(dir);
        ASSERT_FALSE(tilePath.isEmpty());
        for (WidgetChild* w : {&window, &reference}) {
            ASSERT_TRUE(w->newDocument(kDocW, kDocH, 72, 2));
            // Larger than the document at zoom 2: there is room to scroll.
            w->resize(kDocW + 20, kDocH + 20);
            w->setReady(true);
            w->updateLayout();
            // At zoom 2 the 120 x 80 document covers 240 x 160 pixels in a window of 140 x 100.
            w->editor().View()->transform->SetZoom(2.0);
        }
        // The bar finds its target window through this callback, so it has to be set before
        // beginPaste.
        bar.activeWindow = [this] { return &window; };
        ASSERT_EQ(WidgetMaterialPaste::programBar(), &bar);
        // Taken before the paste begins, so it holds the layer without any pattern.
        before = vorn::test::ActiveLayerPixels(*window.document());
        // pastedAt repeats this point, tile and flag; change them in both places or the expected
        // pixels no longer match.
        bar.beginPaste(10.0, 12.0, tilePath, true);
        ASSERT_TRUE(window.hasPendingMaterialPaste());
    }
    void TearDown() override { vorn::ClearHeldKeys(); }

    // Undone steps are not taken off here, so compare the count around a single action or against
    // a fresh document.
    int steps() { return window.editor().History()->count; }

    // Keys reach the canvas window through the main window, which also
    // keeps the program's held-key state.
    void keyDown(int code)
    {
        // The held state is set before the event is delivered, so the window handles the press
        // with Space already down; keyUp clears it in the same order.
        if (code == Qt::Key_Space)
            vorn::SetKeyHeld(kSpace);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        window.onKeyPress(&press);
    }
    void keyUp(int code)
    {
        if (code == Qt::Key_Space)
            vorn::SetKeyReleased(kSpace);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        window.onKeyRelease(&release);
    }
    void key(int code)
    {
        keyDown(code);
        keyUp(code);
    }

    // The layer the reference window gets from the same paste placed at
    // the same point and moved by (dx, dy).
    std::vector<std::uint32_t> pastedAt(double dx, double dy)
    {
        // The paste really lands in the reference layer and stays there. Call this once per test,
        // since a second call would paste over the first result.
        vorn::CMangaMaterialPaste paste(vorn::GetEngineContext()->settings.get());
        EXPECT_TRUE(paste.Load(tilePath.toStdWString(), true));
        vorn::CMangaView& view = *reference.editor().View();
        EXPECT_TRUE(paste.Begin(view, 10.0, 12.0));
        // The offsets are in window pixels: a drag from (60, 40) to (70, 44) is passed as 10 and
        // 4.
        if (dx != 0.0 || dy != 0.0)
            paste.MoveBy(view, dx, dy, false);
        paste.Apply(reference.editor().Tools()->EditContext());
        return vorn::test::ActiveLayerPixels(*reference.document());
    }

    // Declared first and so destroyed last: the folder and the tile in it outlast the windows and
    // the bar.
    QTemporaryDir dir;
    QString tilePath;
    WidgetChild window{nullptr};
    WidgetChild reference{nullptr};
    // Declared after the windows so that it is destroyed before them, while the window its
    // callback points to still exists.
    WidgetMaterialPaste bar;
    std::vector<std::uint32_t> before;
};

TEST_F(CanvasMaterialPaste, TheCursorIsTheMaterialMoveCursorExceptForTheHand)
{
    window.updateToolCursor();
    // Any picture cursor has the shape BitmapCursor, so the hot spot and the image are compared
    // too.
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window.cursor().hotSpot(), materialMoveCursor().hotSpot());
    EXPECT_EQ(window.cursor().pixmap().toImage(), materialMoveCursor().pixmap().toImage());
    // updateToolCursor is not called again: the key events alone have to change the cursor and
    // change it back.
    keyDown(Qt::Key_Space);
    EXPECT_EQ(window.cursor().shape(), Qt::OpenHandCursor);
    keyUp(Qt::Key_Space);
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
}

TEST_F(CanvasMaterialPaste, TheHandScrollsTheViewAndLeavesThePasteWhereItWas)
{
    // A reference to the live transform, while the scroll values below are copies from before the
    // drag.
    const vorn::CViewTransform& transform = *window.editor().View()->transform;
    const double scrollX = transform.scrollX;
    const double scrollY = transform.scrollY;
    keyDown(Qt::Key_Space);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    // QTest moves the cursor rather than sending a move: send it.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // Space goes up after the mouse button, so the whole drag belongs to the hand.
    keyUp(Qt::Key_Space);
    EXPECT_TRUE(transform.scrollX != scrollX || transform.scrollY != scrollY) << "the view moved";
    ASSERT_TRUE(window.hasPendingMaterialPaste());
    key(Qt::Key_Return);
    EXPECT_FALSE(window.hasPendingMaterialPaste());
    EXPECT_EQ(steps(), 1);
    // The drag went 20 pixels left and 10 up; a pattern that had followed it would not match the
    // unmoved paste.
    EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), pastedAt(0.0, 0.0)) << "the pattern did not follow the hand";
}

TEST_F(CanvasMaterialPaste, APenToolDragMovesThePatternAndPaintsNothing)
{
    // A tool that would paint by itself, so an empty history after the drag shows that the paste
    // took the events.
    vorn::GetCurrentTool()->SelectBrush();
    const vorn::CViewTransform& transform = *window.editor().View()->transform;
    const double scrollX = transform.scrollX;
    const double scrollY = transform.scrollY;
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 44), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(70, 44));
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
    // The view must stand still, because the expected offset is the pointer's way across the
    // window.
    EXPECT_EQ(transform.scrollX, scrollX);
    EXPECT_EQ(transform.scrollY, scrollY);
    EXPECT_EQ(steps(), 0) << "no stroke";
    key(Qt::Key_Return);
    // The pattern moved by the drag's ten by four window pixels.
    EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), pastedAt(10.0, 4.0));
}

TEST_F(CanvasMaterialPaste, ThePenMovesThePasteAsTheMouseDoes)
{
    const QPoint from(60, 40);
    const QPoint to(40, 30);
    // The pen first: its drag must move the pattern, not paint a stroke.
    for (const auto& type : {QEvent::TabletPress, QEvent::TabletMove, QEvent::TabletRelease}) {
        const QPoint at = type == QEvent::TabletPress ? from : to;
        // As in a real event stream, a move names no button of its own but reports the one held,
        // and a release names its button but holds none.
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, QPointF(at), QPointF(window.mapToGlobal(at)), QTabletEvent::Stylus,
                       QTabletEvent::Pen, 0.7, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1, button, held);
        QCoreApplication::sendEvent(&window, &e);
        // Qt can turn a tablet event that nobody accepts into a mouse event, and the drag would
        // then be handled twice.
        EXPECT_TRUE(e.isAccepted());
    }
    EXPECT_EQ(steps(), 0) << "no stroke";
    ASSERT_TRUE(window.hasPendingMaterialPaste());
    key(Qt::Key_Return);
    const std::vector<std::uint32_t> byPen = vorn::test::ActiveLayerPixels(*window.document());
    // This shows just that the pattern moved; how far is checked below against the mouse.
    EXPECT_NE(byPen, pastedAt(0.0, 0.0)) << "the pattern moved";

    // The same drag with the mouse gives the same layer.
    window.undo();
    // The layer must be clean again, or the second paste would land on top of the first.
    ASSERT_EQ(vorn::test::ActiveLayerPixels(*window.document()), before);
    bar.beginPaste(10.0, 12.0, tilePath, true);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to);
    key(Qt::Key_Return);
    EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), byPen);
}

TEST_F(CanvasMaterialPaste, NeitherTheWheelNorTheZoomCommandsZoomUnderAPaste)
{
    const double zoom = window.editor().View()->transform->zoom;
    // An angle delta of -240 is two notches of an ordinary wheel, 120 each.
    QWheelEvent wheel(QPointF(30, 30), window.mapToGlobal(QPoint(30, 30)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    EXPECT_EQ(window.editor().View()->transform->zoom, zoom) << "wheel";
    for (void (WidgetChild::*command)() : {&WidgetChild::zoomIn, &WidgetChild::zoomOut, &WidgetChild::zoomToFit,
                                           &WidgetChild::zoom100, &WidgetChild::zoom200}) {
        (window.*command)();
        EXPECT_EQ(window.editor().View()->transform->zoom, zoom);
    }
    EXPECT_TRUE(window.hasPendingMaterialPaste());
    bar.cancelPaste();
    // The same command now works, so it was the paste that held the zoom and not a command without
    // effect.
    window.zoomIn();
    EXPECT_GT(window.editor().View()->transform->zoom, zoom) << "and again once the paste is gone";
}

TEST_F(CanvasMaterialPaste, ReturnAppliesEscapeAndADoubleClickDrop)
{
    const struct {
        const char* what;
        int key; // 0: a double click instead
        bool applied;
    } kCases[] = {
        {"Escape", Qt::Key_Escape, false},
        {"a double click", 0, false},
        {"Return", Qt::Key_Return, true},
    };
    // Return comes last because it alone changes the layer: the earlier rows must still find it
    // equal to the saved pixels. The first row uses the paste begun in SetUp, and the later ones
    // begin their own.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (!window.hasPendingMaterialPaste())
            bar.beginPaste(10.0, 12.0, tilePath, true);
        ASSERT_TRUE(window.hasPendingMaterialPaste());
        const int count = steps();
        if (c.key)
            key(c.key);
        else
            QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        EXPECT_FALSE(window.hasPendingMaterialPaste());
        // The bar goes away with the paste, whether it was applied or dropped.
        EXPECT_TRUE(bar.isHidden());
        EXPECT_EQ(steps(), count + (c.applied ? 1 : 0));
        EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()) != before, c.applied);
    }
    // The layer holds one pattern, the one Return applied; a trace of the two dropped pastes would
    // show here.
    EXPECT_EQ(vorn::test::ActiveLayerPixels(*window.document()), pastedAt(0.0, 0.0));
}

} // namespace canvas_material_paste_test
