/*
 * Copies preference values between the dialogs' plain structs and three stores: the program's
 * MainOptions, and the engine's settings and tool settings reached through GetEngineContext().
 * Each dialog has a pair of functions: the current… one fills the struct before the dialog opens,
 * and the take… one writes the accepted struct back, changing memory only. writePreferences is the
 * separate step that puts the same three stores on disk. The shortcut editor stands apart: it runs
 * its own dialog on the shared table and saves to its own file.
 */
#include "ui/shell/preference_commands.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "app/shortcut_installation.h"
#include "ui/dialogs/dialog_shortcut.h"
#include "ui/kit/file_dialogs.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/file/autosave_controller.h"
#include "engine/text/text_engine.h"

#include <QMessageBox>

EnvPreferences currentEnvPreferences(const MainOptions& options)
{
    const vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    EnvPreferences shown;
    shown.invertWheel = settings.invertWheel;
    shown.rotateStep = settings.rotateStep;
    shown.zoomType = settings.zoomType;
    shown.zoomDir = settings.zoomDir;
    shown.proMode = options.proMode;
    shown.initAA = options.initAA;
    shown.showNaviRot = options.showNaviRot;
    // Asked of the text engine itself, as MainOptions is not consulted for it; the dialog so shows
    // what is in force at this moment.
    shown.nativeText = vorn::IsGdiTextEngineCurrent();
    shown.fullPath = options.fullPath;
    shown.autoSave = options.autoSave;
    return shown;
}

void takeEnvPreferences(const EnvPreferences& chosen, MainOptions& options, vorn::CAutoSaveController* autoSave)
{
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    settings.invertWheel = chosen.invertWheel;
    settings.rotateStep = chosen.rotateStep;
    settings.zoomType = chosen.zoomType;
    settings.zoomDir = chosen.zoomDir;
    options.initAA = chosen.initAA;
    options.showNaviRot = chosen.showNaviRot;
    options.fullPath = chosen.fullPath;
    options.autoSave = chosen.autoSave;
    // A null controller is accepted: the choice is then kept in the options alone.
    if (autoSave)
        autoSave->enabled = chosen.autoSave;
    // The switch is made here and now, not at the next start.
    if (chosen.nativeText)
        vorn::UseGdiTextEngine();
    else
        vorn::UseQtTextEngine();
    setNativeFileDialogs(true);
}

BrushEnvPreferences currentBrushEnvPreferences(const MainOptions& options)
{
    const vorn::CEngineContext& engine = *vorn::GetEngineContext();
    BrushEnvPreferences shown;
    shown.brushCoord = options.brushCoord;
    shown.enableNativePressure = options.enableNativePressure;
    shown.triggerMouseOnTablet = options.triggerMouseOnTablet;
    shown.ignoreTabletEvent = options.IgnoreTabletEvent;
    shown.rightSpoit = engine.settings->rightSpoit;
    shown.huion = options.huion;
    shown.pressureGamma = engine.tools->pressureGamma;
    return shown;
}

void takeBrushEnvPreferences(const BrushEnvPreferences& chosen, MainOptions& options)
{
    vorn::CEngineContext& engine = *vorn::GetEngineContext();
    options.brushCoord = chosen.brushCoord;
    options.enableNativePressure = chosen.enableNativePressure;
    options.triggerMouseOnTablet = chosen.triggerMouseOnTablet;
    options.IgnoreTabletEvent = chosen.ignoreTabletEvent;
    engine.settings->rightSpoit = chosen.rightSpoit;
    options.huion = chosen.huion;
    engine.tools->huionTablet = !chosen.huion;
    engine.tools->pressureGamma = chosen.pressureGamma;
}

void editKeyboardShortcuts(QWidget& window, const QString& shortcutIniPath)
{
    ShortcutTable& table = AppContext::instance()->shortcuts;
    // Taken before the dialog opens, as the dialog may change the shared entries while it runs; on
    // Cancel this copy is what puts them back.
    table.backup = table.entries;
    DialogShortcut dialog(&window);
    if (dialog.exec() != QDialog::Accepted) {
        table.entries = table.backup;
        return;
    }
    // A cleared key stops working now, not at the next start.
    reinstallShortcutTable(table, actionsUnder(&window));
    // The keys are installed before the file is written, so a failed save loses nothing in this
    // run: the new keys go on working, and the message's whole text is the path.
    if (!table.save(shortcutIniPath))
        QMessageBox::warning(&window, QString(), shortcutIniPath, QMessageBox::Ok);
}

void writePreferences(ConfigFile* file, const MainOptions& options)
{
    if (!file)
        return;
    // The writes do not depend on each other: each result is dropped, so a false from one does not
    // keep the next from being tried, and the caller is not told.
    const vorn::CEngineContext& engine = *vorn::GetEngineContext();
    (void)file->writeOptions(options);
    (void)file->writeEngineSettings(*engine.settings);
    (void)file->writeToolSettings(*engine.tools);
}
