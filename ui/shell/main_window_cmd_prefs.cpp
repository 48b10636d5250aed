// The File menu's two preference commands and the brush-size steps. A
// preference dialog shows the values the program holds; after OK every value
// acts from the next event on (the edit mode, the navigator's rotation bar,
// the text engine and the canvas titles at once) and is written to
// Config.ini straight away, so that a crash does not lose it.
#include "ui/shell/main_window.h"

#include "ui/kit/document_window.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/panel_registry.h"
#include "ui/shell/preference_commands.h"
#include "ui_main_window.h"

namespace {

// Runs a preference dialog showing `shown`; after OK, outChosen holds what
// the user left in it.
template <class Dialog, class Preferences>
bool askPreferences(const Preferences& shown, Preferences& outChosen)
{
    Dialog dialog;
    dialog.showPreferences(shown);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    outChosen = dialog.preferences();
    return true;
}

} // namespace

void MainWindow::onFileEnv()
{
    if (!guardSlot(sender(), ui->action_FileEnv, &MainWindow::onFileMenu))
        return;
    EnvPreferences chosen;
    if (!askPreferences<DialogEnv>(currentEnvPreferences(options), chosen))
        return;
    setProMode(chosen.proMode);
    takeEnvPreferences(chosen, options, autoSave.get());
    if (WidgetNavi* navi = panelRegistry().naviPanel)
        navi->updateRotationControl();
    for (DocumentWindow* window : documentWindows())
        window->updateWindowTitle(QString());
    writePreferences(config.get(), options);
}

void MainWindow::onFileEnvBrush()
{
    if (!guardSlot(sender(), ui->action_FileEnvBrush, &MainWindow::onFileMenu))
        return;
    BrushEnvPreferences chosen;
    if (!askPreferences<DialogEnvBrush>(currentBrushEnvPreferences(options), chosen))
        return;
    takeBrushEnvPreferences(chosen, options);
    writePreferences(config.get(), options);
}

void MainWindow::onActBrushWidenTriggered()
{
    if (!guardSlot(sender(), ui->action_HelpOtherBrushWiden, nullptr))
        return;
    if (WidgetBrushControl* control = panelRegistry().brushControlPanel)
        control->increaseBrushSize();
}

void MainWindow::onActBrushShrinkTriggered()
{
    if (!guardSlot(sender(), ui->action_HelpOtherBrushShrink, nullptr))
        return;
    if (WidgetBrushControl* control = panelRegistry().brushControlPanel)
        control->decreaseBrushSize();
}
