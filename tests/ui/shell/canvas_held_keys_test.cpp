// The layer dock follows the keys of every canvas window the main window
// installs: Ctrl pressed over a row's thumbnail shows the hover that selects
// the layer's pixels, released it hides it.
#include "canvas_window_fixture.h"

#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"

#include "platform/key_state.h"

#include <QKeyEvent>

namespace canvas_held_keys_test {

class CanvasHeldKeysTest : public canvas_window_fixture::CanvasWindowTest {};

TEST_F(CanvasHeldKeysTest, LayerThumbnailHoverFollowsCtrlInEachCanvasWindow)
{
    WidgetLayer* dock = panelRegistry().layerPanel;
    ASSERT_NE(dock, nullptr);
    WidgetLayerList* list = dock->list;
    for (const wchar_t* name : {L"first", L"second"}) {
        WidgetChild* canvas = addCanvas(64, 48, 300, name);
        ASSERT_NE(canvas, nullptr);
        list->rebuild();
        // The pointer rests on the top row's thumbnail, no key held yet.
        QMouseEvent over(QEvent::MouseMove, QPointF(50, 20), list->mapToGlobal(QPoint(50, 20)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &over);
        ASSERT_EQ(list->view.thumbnailHoverRow, -1);

        vorn::SetKeyHeld(vorn::kVkControl);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        canvas->onKeyPress(&press);
        EXPECT_NE(list->view.thumbnailHoverRow, -1) << "the dock did not follow Ctrl in the canvas";

        vorn::ClearHeldKeys();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        canvas->onKeyRelease(&release);
        EXPECT_EQ(list->view.thumbnailHoverRow, -1);
    }
}

} // namespace canvas_held_keys_test
