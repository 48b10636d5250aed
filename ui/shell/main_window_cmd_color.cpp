// The Color menu's palette lock, the Help
// menu's settings folder and interface language, and the keyboard shortcuts
// with File > Shortcuts.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "app/shortcut_installation.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_registry.h"
#include "ui/shell/preference_commands.h"
#include "ui_main_window.h"

#include "platform/wait_cursor.h"

#include <QAction>
#include <QMessageBox>
#include <QUrl>

namespace {

constexpr int kLanguageNoticeId = 66; // common text

} // namespace

void MainWindow::onColorLockPalette()
{
    if (WidgetPalette* palette = panelRegistry().palettePanel) {
        palette->list->view.locked = !palette->list->view.locked;
        ui->action_ColorLockPalette->setChecked(palette->list->view.locked);
        if (config)
            (void)config->writePaletteLocked(palette->list->view.locked);
    }
}

void MainWindow::onHelpConfig()
{
    if (!guardSlot(sender(), ui->action_HelpConfig, &MainWindow::onHelpMenu))
        return;
    const vorn::CWaitCursorScope wait;
    (void)openWithDesktop(QUrl::fromLocalFile(paths.settingsFolder));
}

void MainWindow::onHelpLangIndex(int value)
{
    if (value == languageSetting)
        return;
    QMessageBox::information(this, QString(), UiText::common(AppContext::instance(), kLanguageNoticeId),
                             QMessageBox::Ok);
    // Written now, so that the choice holds even if a document keeps the
    // program open or the close never completes.
    languageSetting = value;
    (void)writeLanguageChoice(paths.languageIniPath, languageSetting);
    close();
}

void MainWindow::languageCommand(int value, QAction* own)
{
    if (guardSlot(sender(), own, &MainWindow::onHelpMenu))
        onHelpLangIndex(value);
}

// --- Keyboard shortcuts --------------------------------------------------------------------

void MainWindow::installKeyboardShortcuts()
{
    ShortcutTable& table = AppContext::instance()->shortcuts;
    // What a fresh start holds, then the user's file over it.
    table.setDefaults();
    table.load(paths.shortcutIniPath);
    const ActionLookup lookup = actionsUnder(this);
    clearActionShortcuts(table, lookup);
    installShortcuts(table, lookup);
}

void MainWindow::onFileShortcut()
{
    if (guardSlot(sender(), ui->action_FileShortcut, &MainWindow::onFileMenu))
        editKeyboardShortcuts(*this, paths.shortcutIniPath);
}
