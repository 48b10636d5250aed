// File > Shortcuts end to end in the main window: a key captured in the
// capture dialog that another command holds is moved by Overwrite, and after
// OK the new key runs its command while the old key and the key taken away
// do nothing, without a restart.
#include "app/app_context.h"
#include "ui/dialogs/dialog_shortcut.h"
#include "ui/dialogs/dialog_shortcut_input.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include "engine/document/engine_settings.h"
#include "engine/edit/engine_context.h"
#include "tests/support/fresh_app_data.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace main_window_shortcut_capture_test {

constexpr int kViewCategory = 7;

QString settingsFolder()
{
    return test_support::AppDataFolder();
}

// In the shortcut dialog: the View row holding Ctrl+G captures Ctrl+Z, which
// Edit > Undo holds, and Overwrite takes it. Returns the conflict shown.
QString moveUndoKeyToGrid(DialogShortcut* dialog)
{
    auto* list = dialog->findChild<QListView*>(QStringLiteral("categoryList"));
    list->setCurrentIndex(list->model()->index(kViewCategory, 0));
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("actionTable"));
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 1)->text() == QStringLiteral("Ctrl+G"))
            row = r;
    if (row < 0)
        return QStringLiteral("no Ctrl+G row");
    table->setCurrentCell(row, 0);
    QString conflict;
    test::answerNextModal<DialogShortcutInput>([&conflict](DialogShortcutInput* capture) {
        QTest::keyPress(capture, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(capture, Qt::Key_Z, Qt::ControlModifier);
        conflict = capture->findChild<QLabel*>(QStringLiteral("conflictLabel"))->text();
        capture->findChild<QPushButton*>(QStringLiteral("overwriteButton"))->click();
    });
    dialog->findChild<QPushButton*>(QStringLiteral("editButton"))->click();
    return conflict;
}

TEST(MainWindowShortcutCapture, OverwrittenKeyRunsItsNewCommandAtOnce)
{
    QDir(settingsFolder()).removeRecursively();
    AppContext::instance()->setLanguageWithoutTranslator(0);
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool& grid = vorn::GetEngineContext()->settings->showGrid;
    QSignalSpy undo(window.ui->action_EditUndo, &QAction::triggered);

    QString conflict;
    test::answerNextModal<DialogShortcut>([&conflict](DialogShortcut* dialog) {
        conflict = moveUndoKeyToGrid(dialog);
        dialog->accept();
    });
    window.ui->action_FileShortcut->trigger();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(conflict, QStringLiteral("Edit -> Undo"));

    const bool before = grid;
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(grid, before) << "the old key does nothing";
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(grid, before) << "the captured key runs View > Grid";
    EXPECT_EQ(undo.count(), 0) << "the key taken from Undo no longer runs it";
    EXPECT_TRUE(window.ui->action_EditUndo->shortcut().isEmpty());
    window.hide();
}

} // namespace main_window_shortcut_capture_test
