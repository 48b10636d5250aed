// The canvas window in the real main window: File > New makes one that
// shows its document, the mouse and the pen paint along their path only,
// and Edit > Undo and Redo take a stroke back and bring it again.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"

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
