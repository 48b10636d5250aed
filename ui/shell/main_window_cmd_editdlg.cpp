// The View menu's dialog commands (view_dialog_commands.h) after the guard
// and the busy test, and the gradient map's filter runner, registered with
// the other filters.
#include "ui/shell/main_window.h"
#include "ui/shell/view_dialog_commands.h"

#include "app/update_flags.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/shell/filter_dialog_runner.h"
#include "ui_main_window.h"

#include <QAction>

void MainWindow::registerGradientMapCommand()
{
    // The gradient map previews on the canvas like the other filters; the
    // gradients edited on the way stay, whichever button closes the editor.
    registerFilterCommand(ui->action_FilterGradMap, [this](DocumentWindow& window) {
        filter_dialog_runner::startPreview(window);
        DialogGradEdit dialog(gradientPresets, currentGradientPreset);
        dialog.setGradientMapMode();
        dialog.exec();
        updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    });
}

void MainWindow::onViewBG()
{
    if (!guardSlot(sender(), ui->action_ViewBG, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    if (DocumentWindow* window = currentChild())
        chooseBackgroundColourByDialog(*window);
    updatePanels(UpdateFlags::NAVI_R);
}

void MainWindow::onViewComicSettings()
{
    if (!guardSlot(sender(), ui->action_ViewComicSettings, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    if (DocumentWindow* window = currentChild())
        editComicGuideByDialog(*window, *this);
}

void MainWindow::onViewOnionPlay()
{
    chooseOnionPlaybackRate(*this);
}
