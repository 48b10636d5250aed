// The View menu's zoom commands leave the view alone while a material paste
// waits on the active canvas window (the paste is placed on the view as it
// stands), and zoom again once it is gone; the other view commands go on.
#include "canvas_window_fixture.h"

#include "engine/view/view_transform.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_material_paste.h"
#include "tests/support/paste_tile.h"

#include <QTemporaryDir>

namespace view_zoom_paste_test {

using canvas_window_fixture::CanvasWindowTest;

TEST_F(CanvasWindowTest, ZoomCommandsWaitWhileAMaterialPasteIsPending)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    QTemporaryDir dir;
    const QString path = vorn::test::SavePasteTile(dir);
    ASSERT_FALSE(path.isEmpty());
    WidgetMaterialPaste& bar = *window->central->materialPasteBar;
    bar.beginPaste(10.0, 12.0, path, true);
    ASSERT_EQ(bar.target(), child);

    const vorn::CViewTransform& view = *child->editor().View()->transform;
    const double zoom = view.zoom;
    for (QAction* Ui_MainWindow::*command :
         {&Ui_MainWindow::action_ViewZoomIn, &Ui_MainWindow::action_ViewZoomOut, &Ui_MainWindow::action_ViewZoomAdjust,
          &Ui_MainWindow::action_ViewZoom100, &Ui_MainWindow::action_ViewZoom200}) {
        (window->ui->*command)->trigger();
        EXPECT_EQ(view.zoom, zoom) << qPrintable((window->ui->*command)->objectName());
    }
    window->ui->action_ViewFlip->trigger();
    EXPECT_TRUE(view.IsMirrored()) << "the mirror is no zoom";
    EXPECT_TRUE(bar.isPasting());

    bar.cancelPaste();
    window->ui->action_ViewZoomIn->trigger();
    EXPECT_GT(view.zoom, zoom);
}

} // namespace view_zoom_paste_test
