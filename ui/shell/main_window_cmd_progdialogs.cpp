// Program dialogs reached from the main window's menus.
#include "ui/shell/main_window.h"

#include "ui/dialogs/dialog_about.h"
#include "ui/dialogs/dialog_debug.h"
#include "ui/shell/view_menu_commands.h"
#include "ui_main_window.h"

// Opens program dialogs for the main window; only About passes the menu guard here, while the grid
// settings also open without a document, with a null window.
void MainWindow::onViewGridSettings() { editGridSettings(config.get(), currentChild()); }

void MainWindow::onHelpAbout()
{
    if (!guardSlot(sender(), ui->action_HelpAbout, &MainWindow::onHelpMenu))
        return;
    // On the stack and modal: exec() returns once it is closed.
    DialogAbout dialog(this);
    dialog.exec();
}

void MainWindow::openDebugLog()
{
    (void)openDebugLogWindow();
}
