// The Edit menu's commands and the Layer menu's adding, table and conversion
// commands. A slot names its action; the action's row of the command table
// names the road to the active canvas window (commandTarget,
// main_window_cmd_select.cpp); the work is a canvas-window operation or one
// of layer_menu_commands.h, which records the undo step. Refusals are silent.
#include "ui/shell/main_window.h"
#include "ui/shell/layer_menu_commands.h"

#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui_main_window.h"

#include "engine/edit/layer_structure_commands.h"

#include <QAction>

// --- Edit --------------------------------------------------------------------------

void MainWindow::editCommand(QAction* own, void (DocumentWindow::*work)())
{
    if (DocumentWindow* window = commandTarget(sender(), own))
        (window->*work)();
}

void MainWindow::onEditUndo() { editCommand(ui->action_EditUndo, &DocumentWindow::undo); }
void MainWindow::onEditRedo() { editCommand(ui->action_EditRedo, &DocumentWindow::redo); }
void MainWindow::onEditCut() { editCommand(ui->action_EditCut, &DocumentWindow::cut); }
void MainWindow::onEditCopy() { editCommand(ui->action_EditCopy, &DocumentWindow::copy); }
void MainWindow::onEditPaste() { editCommand(ui->action_EditPaste, &DocumentWindow::paste); }
void MainWindow::onEditTrimming() { editCommand(ui->action_EditTrimming, &DocumentWindow::trimCanvas); }
void MainWindow::onEditResolution() { editCommand(ui->action_EditResolution, &DocumentWindow::changeResolution); }
void MainWindow::onEditResize() { editCommand(ui->action_EditResize, &DocumentWindow::resizeCanvas); }
void MainWindow::onEditRotateLeft() { editCommand(ui->action_EditRotateLeft, &DocumentWindow::rotateCanvasLeft); }
void MainWindow::onEditRotateRight() { editCommand(ui->action_EditRotateRight, &DocumentWindow::rotateCanvasRight); }
void MainWindow::onEditMirror() { editCommand(ui->action_EditMirror, &DocumentWindow::mirrorCanvas); }

// --- Layer: adding ---------------------------------------------------------------------

void MainWindow::onLayerAdd1()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerAdd1))
        addLayerOfKind(*window, *this, vorn::kAdd1bpp);
}

void MainWindow::onLayerAdd8()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerAdd8))
        addLayerOfKind(*window, *this, vorn::kAdd8bpp);
}

void MainWindow::onLayerAdd32()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerAdd32))
        addLayerOfKind(*window, *this, vorn::kAdd32bpp);
}

void MainWindow::onLayerAddFolder()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerAddFolder))
        addLayerOfKind(*window, *this, vorn::kAddFolder);
}

void MainWindow::onLayerAddMask()
{
    onLayerAdd(vorn::kAddMask);
    // Also after a refused add: the list, the window and the navigator are
    // brought up to date either way.
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerAddStencil()
{
    onLayerAdd(vorn::kAddStencil);
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerAdd(int code)
{
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr, CommandRoad::DocumentFirst))
        addLayerOfKind(*window, *this, code);
}

// --- Layer: the layer table ------------------------------------------------------------

void MainWindow::onLayerDuplicate()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerDuplicate))
        changeLayerTable(*window, *this, LayerTableCommand::Duplicate);
}

void MainWindow::onLayerMerge()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerMerge))
        changeLayerTable(*window, *this, LayerTableCommand::MergeDown);
}

void MainWindow::onLayerMergeFolder()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerMergeFolder))
        changeLayerTable(*window, *this, LayerTableCommand::MergeFolder);
}

void MainWindow::onLayerCombineInFolder()
{
    // Reached without the guard: the layer panel's own button runs it too.
    if (DocumentWindow* window = commandTarget(nullptr, ui->action_LayerCombineInFolder))
        changeLayerTable(*window, *this, LayerTableCommand::CombineInFolder);
}

void MainWindow::onLayerRemove()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerRemove))
        changeLayerTable(*window, *this, LayerTableCommand::Remove);
}

// --- Layer: conversions and alignment --------------------------------------------------
// A conversion changes the kind of the layer a floating transform was lifted
// from, so it takes the whole road: that transform ends first, and the
// conversion waits for a stroke, a lock or a busy engine to end.

void MainWindow::onLayerConvertColor()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerConvertColor))
        convertActiveLayer(*window, *this, 32);
}

void MainWindow::onLayerConvert8()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerConvert8))
        convertActiveLayer(*window, *this, 8);
}

void MainWindow::onLayerConvert1()
{
    if (DocumentWindow* window = commandTarget(sender(), ui->action_LayerConvert1))
        convertActiveLayer(*window, *this, 1);
}

void MainWindow::onLayerConvertMask()
{
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        convertActiveLayerMasking(*window, 0);
}

void MainWindow::onLayerConvertStencil()
{
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        convertActiveLayerMasking(*window, 1);
}

void MainWindow::onLayerAlign(int code)
{
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        alignActiveLayers(*window, *this, code);
}

void MainWindow::onLayerAlign0() { onLayerAlign(0); }
void MainWindow::onLayerAlign1() { onLayerAlign(1); }
void MainWindow::onLayerAlign2() { onLayerAlign(2); }
void MainWindow::onLayerAlign3() { onLayerAlign(3); }
void MainWindow::onLayerAlign4() { onLayerAlign(4); }
void MainWindow::onLayerAlign5() { onLayerAlign(5); }
void MainWindow::onLayerAlign6() { onLayerAlign(6); }
void MainWindow::onLayerAlign7() { onLayerAlign(7); }
void MainWindow::onLayerAlign8() { onLayerAlign(8); }
