// The docks as the main window joins them: the layer dock's bottom bar runs
// the window's layer commands (one layer and one undo step each, the
// halftone layer after its screen dialog, nothing past the layer limit).
#include "canvas_window_fixture.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_halftone.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_panel.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"

#include <QAction>

#include <gtest/gtest.h>

namespace dock_wiring_test {

class DockWiringTest : public canvas_window_fixture::CanvasWindowTest {};

TEST_F(DockWiringTest, LayerBottomBarRunsTheWindowsLayerCommands)
{
    WidgetChild* child = addCanvas(64, 48, 600, L"layers");
    ASSERT_NE(child, nullptr);
    vorn::CMangaDocument& doc = *child->document();
    const auto steps = [child] { return child->editor().History()->count; };
    ASSERT_NE(panelRegistry().layerPanel, nullptr);
    WidgetLayerBottom* bottom = panelRegistry().layerPanel->bottom;
    bottom->updatePanel();
    const int layers = doc.LayerCount();
    const int count = steps();

    bottom->actionAdd->trigger();
    EXPECT_EQ(doc.LayerCount(), layers + 1);
    EXPECT_EQ(steps(), count + 1);
    // The halftone layer asks for its screen first.
    test::answerNextModal<DialogHalftone>([](DialogHalftone* d) { d->accept(); });
    bottom->onAddHalftone();
    EXPECT_EQ(doc.LayerCount(), layers + 2);
    EXPECT_EQ(steps(), count + 2);
    EXPECT_NE(doc.GetLayer(doc.ActiveIndex())->halftoneType, 0);

    int index = 0;
    while (doc.LayerCount() < vorn::kMaxLayerCount)
        ASSERT_NE(doc.AddLayer32(&index, false), nullptr);
    bottom->updatePanel();
    EXPECT_FALSE(bottom->actionAdd->isEnabled());
    bottom->actionAdd->trigger();
    EXPECT_EQ(doc.LayerCount(), vorn::kMaxLayerCount);
}

} // namespace dock_wiring_test
