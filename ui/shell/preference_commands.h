#pragma once
// What the two preference dialogs of the File menu show and what their OK
// changes: the program's options, the engine's settings, the text engine,
// the auto-save switch. The main window runs the dialog between the two and
// does its own part (pro mode, the navigator, the canvas titles).
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_env_brush.h"

class ConfigFile;
class QString;
class QWidget;
struct MainOptions;

namespace vorn {
class CAutoSaveController;
}

EnvPreferences currentEnvPreferences(const MainOptions& options);
// Everything but the pro mode, which changes the menus.
void takeEnvPreferences(const EnvPreferences& chosen, MainOptions& options, vorn::CAutoSaveController* autoSave);

BrushEnvPreferences currentBrushEnvPreferences(const MainOptions& options);
void takeBrushEnvPreferences(const BrushEnvPreferences& chosen, MainOptions& options);

// File > Shortcuts on the actions under `window`: on OK the keys are
// installed at once and saved (a message names the file that could not be
// written); Cancel leaves the table as it was.
void editKeyboardShortcuts(QWidget& window, const QString& shortcutIniPath);

// The options and the engine's settings into Config.ini at once, so that a
// crash does not lose them; nothing without a settings file.
void writePreferences(ConfigFile* file, const MainOptions& options);
