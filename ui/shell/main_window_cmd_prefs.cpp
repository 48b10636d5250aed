// The File menu's two preference commands and the brush-size steps. A
// preference dialog shows the values the program holds; after OK every value
// acts from the next event on (the edit mode, the navigator's rotation bar,
// the text engine and the canvas titles at once) and is written to
// Config.ini straight away, so that a crash does not lose it.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/text/text_engine.h"
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_env_brush.h"
#include "ui/kit/file_dialogs.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/panel_registry.h"
#include "ui_main_window.h"

namespace {

void writePreferences(MainWindow& window)
{
    ConfigFile* file = window.configSettings();
    if (!file)
        return;
    const vorn::CEngineContext& engine = *vorn::GetEngineContext();
    (void)file->writeOptions(window.options);
    (void)file->writeEngineSettings(*engine.settings);
    (void)file->writeToolSettings(*engine.tools);
}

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
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    EnvPreferences shown;
    shown.invertWheel = settings.invertWheel;
    shown.rotateStep = settings.rotateStep;
    shown.zoomType = settings.zoomType;
    shown.zoomDir = settings.zoomDir;
    shown.proMode = options.proMode;
    shown.initAA = options.initAA;
    shown.showNaviRot = options.showNaviRot;
    shown.nativeText = vorn::IsGdiTextEngineCurrent();
    shown.fullPath = options.fullPath;
    shown.autoSave = options.autoSave;

    EnvPreferences chosen;
    if (!askPreferences<DialogEnv>(shown, chosen))
        return;
    settings.invertWheel = chosen.invertWheel;
    settings.rotateStep = chosen.rotateStep;
    settings.zoomType = chosen.zoomType;
    settings.zoomDir = chosen.zoomDir;
    setProMode(chosen.proMode);
    options.initAA = chosen.initAA;
    options.showNaviRot = chosen.showNaviRot;
    options.fullPath = chosen.fullPath;
    options.autoSave = chosen.autoSave;
    if (autoSave)
        autoSave->enabled = chosen.autoSave;
    if (chosen.nativeText)
        vorn::UseGdiTextEngine();
    else
        vorn::UseQtTextEngine();
    setNativeFileDialogs(true);
    if (WidgetNavi* navi = panelRegistry().naviPanel)
        navi->updateRotationControl();
    for (DocumentWindow* window : documentWindows())
        window->updateWindowTitle(QString());
    writePreferences(*this);
}

void MainWindow::onFileEnvBrush()
{
    if (!guardSlot(sender(), ui->action_FileEnvBrush, &MainWindow::onFileMenu))
        return;
    vorn::CEngineContext& engine = *vorn::GetEngineContext();
    BrushEnvPreferences shown;
    shown.brushCoord = options.brushCoord;
    shown.enableNativePressure = options.enableNativePressure;
    shown.triggerMouseOnTablet = options.triggerMouseOnTablet;
    shown.ignoreTabletEvent = options.IgnoreTabletEvent;
    shown.rightSpoit = engine.settings->rightSpoit;
    shown.huion = options.huion;
    shown.pressureGamma = engine.tools->pressureGamma;

    BrushEnvPreferences chosen;
    if (!askPreferences<DialogEnvBrush>(shown, chosen))
        return;
    options.brushCoord = chosen.brushCoord;
    options.enableNativePressure = chosen.enableNativePressure;
    options.triggerMouseOnTablet = chosen.triggerMouseOnTablet;
    options.IgnoreTabletEvent = chosen.ignoreTabletEvent;
    engine.settings->rightSpoit = chosen.rightSpoit;
    options.huion = chosen.huion;
    engine.tools->huionTablet = !chosen.huion;
    engine.tools->pressureGamma = chosen.pressureGamma;
    writePreferences(*this);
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
