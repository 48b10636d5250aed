// Snap > Add 3D Perspective: a 3D layer named after the menu entry, one undo
// step that takes it away again.
#include "canvas_window_fixture.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

namespace snap_add_3d_test {

using canvas_window_fixture::CanvasWindowTest;

TEST_F(CanvasWindowTest, AddThreeDPerspectiveNamesTheNewLayerAndUndoesInOneStep)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CMangaDocument& doc = *child->document();
    const int before = doc.LayerCount();

    ASSERT_TRUE(window->ui->action_SnapAdd3D->isEnabled());
    window->ui->action_SnapAdd3D->trigger();
    ASSERT_EQ(doc.LayerCount(), before + 1);
    ASSERT_NE(doc.ActiveLayer(), nullptr);
    EXPECT_EQ(doc.ActiveLayer()->name, L"3D Perspective");

    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(doc.LayerCount(), before);
}

}  // namespace snap_add_3d_test
