// The Layer menu's fill, clear, flip, property toggles, material commands
// and dialog commands: each slot takes its action's road (commandTarget),
// then hands the chosen canvas window to its work (layer_menu_commands.h,
// layer_dialog_commands.h).
#include "ui/shell/main_window.h"
#include "ui/shell/layer_dialog_commands.h"
#include "ui/shell/layer_menu_commands.h"

#include "app/update_flags.h"
#include "ui_main_window.h"

#include <QAction>

void MainWindow::runDocumentCommand(QAction* own, DocumentWork work)
{
    if (DocumentWindow* window = commandTarget(sender(), own))
        work(*window, *this);
}

void MainWindow::onLayerFill() { runDocumentCommand(ui->action_LayerFill, fillLayerWithForeColour); }
void MainWindow::onLayerClear() { runDocumentCommand(ui->action_LayerClear, clearActiveLayers); }
void MainWindow::onLayerRotateV() { runDocumentCommand(ui->action_LayerVertically, flipActiveLayerVertically); }
void MainWindow::onLayerRotateH() { runDocumentCommand(ui->action_LayerHorizontally, mirrorActiveLayer); }
void MainWindow::onLayerRotateDegree() { runDocumentCommand(ui->action_LayerRotateDeg, rotateActiveLayerByDialog); }
void MainWindow::onLayerMergeAll() { runDocumentCommand(ui->action_LayerMergeAll, mergeAllLayersByDialog); }
void MainWindow::onLayerMaterial100Per() { runDocumentCommand(ui->action_LayerMaterial100, resetMaterialScale); }
void MainWindow::onLayerMaterial0Degree() { runDocumentCommand(ui->action_LayerMaterial0, resetMaterialRotation); }

void MainWindow::onLayerMaterialRasterize()
{
    runDocumentCommand(ui->action_LayerRasterizeMaterial, rasterizeLayerMaterials);
}

void MainWindow::onLayerMaterialDivide()
{
    runDocumentCommand(ui->action_LayerMaterialDivide, divideFrameByDialog);
}

void MainWindow::onLayerMaterialProperty()
{
    runDocumentCommand(ui->action_LayerMaterialProperty, editFrameBorderByDialog);
}

void MainWindow::editFrameProperties(DocumentWindow& window)
{
    editFrameBorderByDialog(window, *this);
}

void MainWindow::onLayerAddHalftone()
{
    DocumentWindow* window = commandTarget(sender(), ui->action_LayerAddHalftone);
    if (window && addHalftoneLayerByDialog(*window, *this))
        onEditResolution();
}

void MainWindow::onLayerMaterialAddKoma()
{
    DocumentWindow* window = commandTarget(sender(), ui->action_LayerAddKoma);
    if (!window || !addFramesByDialog(*window, *this))
        return;
    // The new frames are edited with the frame tool.
    setDivTool();
    updatePanels(UpdateFlags::CHILD_R | UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

// --- The property toggles: through the layer property bar, also without a
// document, where only the bar is brought in line.

void MainWindow::toggleLayerProperty(QAction* own, LayerFlag flag)
{
    if (guardSlot(sender(), own, &MainWindow::onLayerMenu))
        toggleActiveLayerFlag(isMenuForbidden() ? nullptr : currentChild(), flag);
}

void MainWindow::onLayerProtectAlpha() { toggleLayerProperty(ui->action_LayerProtectAlpha, LayerFlag::ProtectAlpha); }
void MainWindow::onLayerClipping() { toggleLayerProperty(ui->action_LayerClipping, LayerFlag::Clipping); }
void MainWindow::onLayerLock() { toggleLayerProperty(ui->action_LayerLock, LayerFlag::Lock); }
