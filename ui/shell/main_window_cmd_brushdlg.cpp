// Help-menu commands of the brushes: the brush-script editor window and the
// restoring of the built-in brush set.
#include "ui/shell/main_window.h"

#include "ui/dialogs/dialog_brush_script.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_list.h"
#include "ui_main_window.h"

#include "app/app_context.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"

#include <QMessageBox>

// False both before the editor is first built and while it is hidden. The null test comes first
// because onHelpBS creates the instance only on demand.
bool MainWindow::isBrushScriptEditorShown()
{
    return DialogBS::instance && DialogBS::instance->isVisible();
}

void MainWindow::closeBrushScriptEditor()
{
    if (isBrushScriptEditorShown())
        DialogBS::instance->close();
}

void MainWindow::onHelpBS()
{
    if (!guardSlot(sender(), ui->action_HelpBS, &MainWindow::onHelpMenu))
        return;
    if (!DialogBS::instance) {
        // A plain top-level window kept above the others, alive to the end.
        DialogBS::instance = new DialogBS(nullptr);
        DialogBS::instance->setWindowFlags(Qt::WindowStaysOnTopHint);
    }
    // One command both opens and closes the window: on the first call the instance was just built
    // and is still invisible, so show() runs.
    if (DialogBS::instance->isVisible())
        DialogBS::instance->hide();
    else
        DialogBS::instance->show();
}

void MainWindow::onHelpRestoreBrushTL()
{
    if (!guardSlot(sender(), ui->action_HelpRestoreBrushTL, &MainWindow::onHelpMenu))
        return;
    // With NoButton Qt picks the default button itself. Escape counts as Cancel, so only an
    // explicit Ok goes on to the restoring.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, QString(), UiText::general(AppContext::instance(), 0),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer != QMessageBox::Ok)
        return;
    WidgetBrush* dock = panelRegistry().brushPanel;
    if (!dock)
        return;
    // Declared after the question and the panel check, so the wait cursor covers only the
    // restoring and ends with the function.
    const vorn::CWaitCursorScope wait;
    dock->brushList->restoreDefaultBrushes();
}
