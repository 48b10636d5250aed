// Program dialogs reached from the main window's menus.
#include "ui/shell/main_window.h"

#include "app/config_file.h"
#include "ui/kit/document_window.h"
#include "engine/edit/engine_context.h"
#include "engine/document/engine_settings.h"
#include "ui/dialogs/dialog_about.h"
#include "ui/dialogs/dialog_debug.h"
#include "ui/dialogs/dialog_grid.h"
#include "ui_main_window.h"

void MainWindow::onViewGridSettings()
{
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    DialogGrid dialog;
    dialog.showSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.storeSettings(settings);
    // Kept at once, as the preferences are: a crash loses no setting.
    if (config)
        (void)config->writeEngineSettings(settings);
    if (DocumentWindow* window = currentChild())
        window->updateLayout();
}

void MainWindow::onHelpAbout()
{
    if (!guardSlot(sender(), ui->action_HelpAbout, &MainWindow::onHelpMenu))
        return;
    DialogAbout dialog(this);
    dialog.exec();
}

void MainWindow::openDebugLog()
{
    (void)openDebugLogWindow();
}
