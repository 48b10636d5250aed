// The roads the document commands take to the active canvas window, and the
// Select menu's commands: each slot takes its road, then hands the chosen
// window to its work (select_menu_commands.h, selection_transform_commands.h).
#include "ui/shell/main_window.h"
#include "ui/shell/main_window_commands.h"
#include "ui/shell/select_menu_commands.h"
#include "ui/shell/selection_transform_commands.h"

#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/document_window.h"
#include "ui_main_window.h"

#include "engine/document/engine_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/selection_commands.h"

#include <QAction>

#include <iterator>

// Decides whether a document command may run and on which window, and builds the Select menu on
// that decision. Document commands come in through commandTarget, which looks up an action's menu
// handler and road, or through documentCommandTarget directly; a null result means do nothing.
// Most selection slots pass the guard with their own action first, then call a shared function
// that takes the road again with no sender or action. The road can cancel a pending transform or
// material paste, so asking for a target is not a mere query.
DocumentWindow* MainWindow::documentCommandTarget(QObject* sender, QAction* own, MenuHandler handler,
                                                  CommandRoad road)
{
    if (!guardSlot(sender, own, handler))
        return nullptr;
    DocumentWindow* window = currentChild();
    // Leaves before the cancelling below, so a transform command does not end the transform or
    // paste in progress.
    if (road == CommandRoad::Transform)
        return window && !isMenuForbidden() ? window : nullptr;
    // On this road a missing document stops everything here; on the others the cancelling still
    // happens and the null window is returned at the end.
    if (road == CommandRoad::DocumentFirst && !window)
        return nullptr;
    cancelPendingTransform();
    // Has to follow the cancelling, since a bar still shown after it blocks every remaining road
    // but Undo.
    if (road != CommandRoad::Undo && isTransformBarShown())
        return nullptr;
    cancelMaterialPaste();
    // Asked last, so a transform or paste may have been cancelled even when the command is then
    // refused.
    return isMenuForbidden() ? nullptr : window;
}

DocumentWindow* MainWindow::commandTarget(QObject* sender, QAction* own)
{
    // The action is matched through a pointer to a member of ui. An action without a row in
    // menuCommands() gets no window, so a new command that uses this function needs a row there.
    for (const MenuCommand& row : menuCommands())
        if (ui->*row.action == own)
            return documentCommandTarget(sender, own, row.menu, row.road);
    return nullptr;
}

// --- Select ----------------------------------------------------------------------------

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

// Takes 0 for all, 1 for clear and 2 for inverse; with any other number, such as 3, the selection
// stays and the canvas is only repainted.
void MainWindow::onSelect(int what)
{
    // The order is the meaning of the numbers the slots pass, so it must change together with
    // them.
    static constexpr SelectionCommand kCommands[] = {SelectionCommand::All, SelectionCommand::Clear,
                                                     SelectionCommand::Inverse};
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window)
        return;
    if (what >= 0 && what < static_cast<int>(std::size(kCommands)))
        changeSelection(*window, kCommands[what]);
    else
        window->requestFullRepaint();
    // The option bars are brought up to date after the change, also when the number was unknown.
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

// Shared by the opacity and brightness slots, which have passed the guard with their own actions.
void MainWindow::onSelectFromLayer(int source)
{
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        selectFromActiveLayer(*window, *this, source);
}

void MainWindow::onSelectExpand()
{
    if (guardSlot(sender(), ui->action_SelectExpand, &MainWindow::onSelectMenu))
        onSelectExpandKind(0);
}

void MainWindow::onSelectContract()
{
    if (guardSlot(sender(), ui->action_SelectContract, &MainWindow::onSelectMenu))
        onSelectExpandKind(1);
}

// Kind 0 expands; every other value contracts.
void MainWindow::onSelectExpandKind(int kind)
{
    // The slots above have passed the guard.
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        growSelectionByDialog(*window, *this, kind == 0 ? SelectionGrowth::Expand : SelectionGrowth::Contract);
}

void MainWindow::onSelectBorder()
{
    runDocumentCommand(ui->action_SelectBorder, drawSelectionBorderByDialog);
}

void MainWindow::onSelectHighlight()
{
    // Written to the engine's shared settings, so it is kept even when no document is open; the
    // active window is laid out again only if there is one.
    vorn::GetEngineContext()->settings->highlightMode = ui->action_SelectHighlight->isChecked() ? 3 : 1;
    if (DocumentWindow* window = currentChild())
        window->updateLayout();
}

// --- Free and mesh transform -------------------------------------------------------------

void MainWindow::onSelectTransform()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_SelectTransform))
        runTransformCommand(*window, *this, central, TransformKind::Free);
}

void MainWindow::onSelectMesh()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_SelectMesh))
        runTransformCommand(*window, *this, central, TransformKind::Mesh);
}

void MainWindow::hideTransformBars()
{
    // The central widget may not exist, and then there are no bars to hide.
    if (!central)
        return;
    for (QWidget* bar : central->transformBarWidgets)
        bar->hide();
}

void MainWindow::refreshTransformBars()
{
    // isHidden() asks whether the bar itself was hidden, so a bar that is out of sight only
    // because its parent is hidden is still refreshed.
    if (central && central->transformBar && !central->transformBar->isHidden())
        central->transformBar->refreshFromTransform();
}
