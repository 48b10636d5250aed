// The Select menu's plain commands: all, deselect, inverse, and the
// selection taken from the active layer's opacity or brightness. Each runs
// the whole common road (guard, pending transform, transform bar, material
// paste, busy test, document test) and one engine selection command, which
// records its undo step. Expand, contract, border and the transforms open
// their own dialogs and bars and are wired with them.
#include "ui/shell/main_window.h"

#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "platform/wait_cursor.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/edit/selection_commands.h"

#include <QAction>

DocumentWindow* MainWindow::documentCommandTarget(QObject* sender, QAction* own, MenuHandler handler)
{
    if (!guardSlot(sender, own, handler))
        return nullptr;
    cancelPendingTransform();
    if (isTransformBarShown())
        return nullptr;
    cancelMaterialPaste();
    if (isMenuForbidden())
        return nullptr;
    return currentChild();
}

void MainWindow::onSelectAll()
{
    if (guardSlot(sender(), ui->action_SelectAll, &MainWindow::onSelectMenu))
        onSelect(0);
}

void MainWindow::onSelectDeselect()
{
    // Also the Deselect buttons of the option bars: a button is no action,
    // so the guard lets it through and the common road decides.
    if (guardSlot(sender(), ui->action_SelectDeselect, &MainWindow::onSelectMenu))
        onSelect(1);
}

void MainWindow::onSelectInverse()
{
    if (guardSlot(sender(), ui->action_SelectInverse, &MainWindow::onSelectMenu))
        onSelect(2);
}

void MainWindow::onSelect(int what)
{
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window)
        return;
    {
        vorn::CWaitCursorScope wait;
        const vorn::TEditContext context = editContextOf(*window);
        switch (what) {
        case 0:
            vorn::SelectAll(context);
            break;
        case 1:
            vorn::SelectClear(context);
            break;
        case 2:
            vorn::SelectInverse(context);
            break;
        default:
            break;
        }
    }
    window->requestFullRepaint();
    enableToolOptionBars();
}

void MainWindow::onSelectFromLayerOpacity()
{
    if (guardSlot(sender(), ui->action_SelectFromOpacity, &MainWindow::onSelectMenu))
        onSelectFromLayer(vorn::kSelectFromOpacity);
}

void MainWindow::onSelectFromLayerBrightness()
{
    if (guardSlot(sender(), ui->action_SelectFromBrightness, &MainWindow::onSelectMenu))
        onSelectFromLayer(vorn::kSelectFromBrightness);
}

void MainWindow::onSelectFromLayer(int source)
{
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window)
        return;
    {
        vorn::CWaitCursorScope wait;
        const vorn::CMangaDocument* document = window->editor().Document();
        const int layer = document && document->LayerCount() > 0 ? document->ActiveIndex() : -1;
        vorn::SelectFromLayerPixels(editContextOf(*window), layer, source, false);
    }
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
}
