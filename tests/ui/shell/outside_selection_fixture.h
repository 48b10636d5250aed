#pragma once
// The window the selection tables run in: one 300 x 300 page with a layer
// of each depth (32-bit at index 0, 8-bit above it, 1-bit on top), the whole
// page in view at full size, so a filter preview holds every pixel of the
// layer; and the steps every case shares: a pattern on the layer, a
// selection kind, the command through its menu, Undo and Redo through
// theirs.
#include "canvas_window_fixture.h"

#include "engine/history/manga_history.h"
#include "support/selection_kinds.h"

#include <string>

namespace outside_selection_fixture {

enum EDepth { k32 = 1, k8 = 2, k1 = 4 };

inline const char* DepthName(int depth)
{
    return depth == k32 ? "32-bit" : depth == k8 ? "8-bit" : "1-bit";
}

class OutsideSelectionWindowTest : public canvas_window_fixture::CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        // A small window: every case repaints the canvas, and the page is
        // still shown above half size.
        window->resize(720, 560);
        child = addCanvas(300, 300, 72, L"selection");
        ASSERT_NE(child, nullptr);
        window->ui->action_ViewZoomAdjust->trigger();
        for (const char* add : {"onLayerAdd8", "onLayerAdd1"}) {
            showMenus();
            QMetaObject::invokeMethod(window.get(), add);
        }
        ASSERT_EQ(document().LayerCount(), 3);
    }

    vorn::CMangaDocument& document() const { return *child->document(); }
    vorn::CMangaHistory& history() const { return *child->editor().History(); }

    static int layerIndex(int depth) { return depth == k32 ? 0 : depth == k8 ? 1 : 2; }

    // Opens the menus the commands sit in, as a person would before
    // choosing one, so their enabled state is the one the menus show.
    void showMenus()
    {
        for (QMenu* menu : {window->ui->menu_Filter, window->ui->menu_Layer, window->ui->menu_Edit})
            emit menu->aboutToShow();
    }

    // The menus, opened, show the entry disabled.
    bool menuRefuses(QAction* Ui_MainWindow::*entry)
    {
        showMenus();
        QAction* action = window->ui->*entry;
        return action->isVisible() && !action->isEnabled();
    }

    // The command of a menu entry: false when the menu refuses it. An entry
    // retired from the menu is still a command of the window, run through
    // its slot.
    bool trigger(QAction* Ui_MainWindow::*entry)
    {
        if (menuRefuses(entry))
            return false;
        QAction* action = window->ui->*entry;
        if (action->isVisible())
            action->trigger();
        else
            QMetaObject::invokeMethod(window.get(),
                                      (QStringLiteral("on") + action->objectName().mid(7)).toLatin1().constData());
        return true;
    }

    // Edit > Undo or Edit > Redo, as the menu offers it.
    void undoOrRedo(bool redo, const std::string& label)
    {
        showMenus();
        QAction* action = redo ? window->ui->action_EditRedo : window->ui->action_EditUndo;
        EXPECT_TRUE(action->isEnabled()) << label << (redo ? ": nothing to redo" : ": nothing to undo");
        action->trigger();
    }

    // The case's starting point: the layer of the depth active and painted,
    // the selection of the kind, the history empty.
    void prepare(int depth, vorn::test::ESelectionKind kind,
                 const std::function<void(vorn::CMangaLayer&)>& paint = vorn::test::PaintTestPattern)
    {
        vorn::CMangaDocument& doc = document();
        doc.SetActiveLayer(layerIndex(depth));
        vorn::CMangaLayer& layer = *doc.ActiveLayer();
        paint(layer);
        layer.RebuildLevels();
        vorn::test::ApplySelectionKind(doc, history(), kind);
        child->invalidateView();
    }

    // Undo gives back the document as it was before the command, Redo as
    // the command left it.
    void expectUndoAndRedo(const vorn::test::TDocumentPrint& before, const vorn::test::TDocumentPrint& after,
                           const std::string& label)
    {
        undoOrRedo(false, label);
        EXPECT_TRUE(vorn::test::DocumentPrint(document()) == before) << label << ": undo did not restore the document";
        undoOrRedo(true, label);
        EXPECT_TRUE(vorn::test::DocumentPrint(document()) == after) << label << ": redo did not give the result again";
    }

    WidgetChild* child = nullptr;
};

} // namespace outside_selection_fixture
