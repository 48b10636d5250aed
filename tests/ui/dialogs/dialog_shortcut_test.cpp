// The shortcut dialog with its key capture dialog, driven as a user would:
// browsing menus, clearing, restoring the defaults and capturing keys; and
// File > Shortcuts end to end on a window of actions.
#include "app/app_context.h"
#include "app/shortcut_installation.h"
#include "ui/dialogs/dialog_shortcut.h"
#include "ui/dialogs/dialog_shortcut_input.h"
#include "ui/dialogs/dialog_shortcut_texts.h"
#include "modal_driver.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dialog_shortcut_test {

// Drives the shortcut dialog through its widgets and compares what its table shows with the
// shortcut table in the context. The first fixture works on a dialog that is merely shown, and
// modal boxes opened from it are answered by a handler registered beforehand. The second fixture
// runs the dialog modally around a backup of the entries, and then sends real key strokes to a
// window to see which actions fire. Edits reach the context at once in both, so cancelling relies
// on the caller putting the backup back.
class DialogShortcutTest : public ::testing::Test {
protected:
    // Texts are filled in before the dialog is built, since the tests look rows up by the captions
    // it shows.
    void SetUp() override
    {
        localizeShortcutCatalog(context);
        dialog = std::make_unique<DialogShortcut>(nullptr, &context);
        dialog->show();
    }

    QTableWidget* table() const { return dialog->findChild<QTableWidget*>(QStringLiteral("actionTable")); }
    QListView* categories() const { return dialog->findChild<QListView*>(QStringLiteral("categoryList")); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QLatin1String(name)); }

    // Column `column` of every table row.
    QStringList column(int column) const
    {
        // Reads just the category shown at the moment, because the table is refilled when the
        // category changes.
        QStringList cells;
        for (int r = 0; r < table()->rowCount(); ++r)
            cells.append(table()->item(r, column)->text());
        return cells;
    }

    void clickCategory(int row)
    {
        QListView* list = categories();
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list widget itself.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Makes the table row showing this caption current; false if none does.
    bool selectRow(const QString& caption)
    {
        // Searches the current category only, and the caption must match the whole cell. For a
        // missing caption indexOf gives -1 and the selection is left alone.
        const int r = column(0).indexOf(caption);
        if (r < 0)
            return false;
        table()->setCurrentCell(r, 0);
        return true;
    }

    QString keyText(const char* id) { return context.shortcuts.keySequenceText(QLatin1String(id)); }

    AppContext context;
    std::unique_ptr<DialogShortcut> dialog;
};

TEST_F(DialogShortcutTest, OpensOnTheFileMenu)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Shortcut Settings"));
    QStringList titles;
    for (int r = 0; r < categories()->model()->rowCount(); ++r)
        titles.append(categories()->model()->index(r, 0).data().toString());
    // The order matters to the other tests, which address categories by row: 1 is Edit, 2 Layer, 3
    // Filter and 8 Tool.
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Layer", "Filter", "Select", "Snap", "Color", "View", "Tool"}));
    EXPECT_EQ(categories()->currentIndex().row(), 0);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), QStringLiteral("Action"));
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), QStringLiteral("Shortcut"));
    ASSERT_EQ(table()->rowCount(), 9);
    EXPECT_EQ(table()->item(0, 0)->text(), QStringLiteral("New"));
    EXPECT_EQ(table()->item(0, 1)->text(), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(table()->item(1, 1)->text(), QStringLiteral("Ctrl+Shift+N"));
    EXPECT_EQ(table()->item(5, 1)->text(), QString()); // Export
    EXPECT_FALSE(table()->item(0, 0)->flags() & Qt::ItemIsEditable);
    // Edit and Clear need a current row and there is none yet, whereas restoring the defaults does
    // not depend on a selection.
    EXPECT_FALSE(button("editButton")->isEnabled());
    EXPECT_FALSE(button("clearButton")->isEnabled());
    EXPECT_TRUE(button("initButton")->isEnabled());
    EXPECT_EQ(dialog->sizeHint(), QSize(600, 300));
}

TEST_F(DialogShortcutTest, CategoriesShowTheirRows)
{
    clickCategory(8);
    ASSERT_EQ(table()->rowCount(), 17);
    const int dot = column(0).indexOf(QStringLiteral("Dot Brush"));
    // Stops here if the caption is missing; item(-1, 1) would be null and the next line would
    // dereference it.
    ASSERT_GE(dot, 0);
    EXPECT_EQ(table()->item(dot, 1)->text(), QStringLiteral("Shift+B"));
    clickCategory(3);
    EXPECT_EQ(table()->rowCount(), 10); // Filter, none of the File rows
    // Moving the current menu by the keyboard refills the table too.
    categories()->setFocus();
    // One step up from Filter, row 3, leads to Layer, row 2, and its 13 rows replace the 10 of
    // Filter.
    QTest::keyClick(categories(), Qt::Key_Up);
    EXPECT_EQ(categories()->currentIndex().row(), 2);
    EXPECT_EQ(table()->rowCount(), 13);
}

TEST_F(DialogShortcutTest, ClearRemovesTheKeyAtOnce)
{
    ASSERT_TRUE(selectRow(QStringLiteral("New")));
    EXPECT_TRUE(button("editButton")->isEnabled());
    ASSERT_TRUE(button("clearButton")->isEnabled());
    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    // The dialog is still open, so the change did not wait for it to be accepted.
    EXPECT_EQ(keyText("FileNew"), QString());
    EXPECT_EQ(table()->item(0, 1)->text(), QString());
    EXPECT_EQ(keyText("FileOpen"), QStringLiteral("Ctrl+O"));
}

TEST_F(DialogShortcutTest, InitializeAsksFirst)
{
    // Two departures from the defaults are set up, a key added to Export and one removed from New,
    // so that the restore has to undo both kinds.
    ShortcutEntry f5{QStringLiteral("FileExport")};
    f5.key = QStringLiteral("F5");
    context.shortcuts.assignKey(f5);
    context.shortcuts.clearKey(QStringLiteral("FileNew"));

    QString question;
    // The handler must be registered before the click, because the click does not return until the
    // message box is closed. Capturing by reference works since the handler runs while this
    // function is still waiting.
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    QTest::mouseClick(button("initButton"), Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("Restore default settings?"));
    // After Cancel both departures are still in place.
    EXPECT_EQ(keyText("FileExport"), QStringLiteral("F5"));
    EXPECT_EQ(keyText("FileNew"), QString());

    test::answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QTest::mouseClick(button("initButton"), Qt::LeftButton);
    EXPECT_EQ(keyText("FileExport"), QString());
    EXPECT_EQ(keyText("FileNew"), QStringLiteral("Ctrl+N"));
    // The visible cell has to follow the restored table, not just the stored entry.
    EXPECT_EQ(table()->item(0, 1)->text(), QStringLiteral("Ctrl+N"));
}

TEST_F(DialogShortcutTest, EditCapturesAFreeKey)
{
    ASSERT_TRUE(selectRow(QStringLiteral("Export")));
    // Runs inside the modal loop that the edit button starts, so the handler has to close the
    // capture dialog itself or the click would never return.
    test::answerNextModal<DialogShortcutInput>([](DialogShortcutInput* capture) {
        QTest::keyPress(capture, Qt::Key_F5);
        // Releasing the key ends the combination but keeps it captured, so OK still has F5 to hand
        // over.
        QTest::keyRelease(capture, Qt::Key_F5);
        capture->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("editButton"), Qt::LeftButton);
    EXPECT_EQ(keyText("FileExport"), QStringLiteral("F5"));
    // Export is at row 5 of the File category; its cell must be refreshed after the capture is
    // accepted.
    EXPECT_EQ(table()->item(5, 1)->text(), QStringLiteral("F5"));
}

TEST_F(DialogShortcutTest, EditThatEndsWithoutAKeyChangesNothing)
{
    ASSERT_TRUE(selectRow(QStringLiteral("Save")));
    // Cancelled.
    test::answerNextModal<DialogShortcutInput>([](DialogShortcutInput* capture) {
        QTest::keyClick(capture, Qt::Key_F5);
        capture->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    QTest::mouseClick(button("editButton"), Qt::LeftButton);
    EXPECT_EQ(keyText("FileSave"), QStringLiteral("Ctrl+S"));
    // OK left enabled by a free key, then a modifier pressed while it is held.
    ASSERT_TRUE(selectRow(QStringLiteral("Save")));
    // Here the capture is accepted with ctrl set but an empty key. Accepting alone is therefore
    // not enough for a change: without a key, Save must keep Ctrl+S.
    test::answerNextModal<DialogShortcutInput>([](DialogShortcutInput* capture) {
        QTest::keyPress(capture, Qt::Key_F5);
        QTest::keyPress(capture, Qt::Key_Control, Qt::ControlModifier);
        capture->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("editButton"), Qt::LeftButton);
    EXPECT_EQ(keyText("FileSave"), QStringLiteral("Ctrl+S"));
}

TEST_F(DialogShortcutTest, OverwriteInTheCaptureDialogMovesTheKey)
{
    ASSERT_TRUE(selectRow(QStringLiteral("Open")));
    QString conflict;
    test::answerNextModal<DialogShortcutInput>([&](DialogShortcutInput* capture) {
        QTest::keyPress(capture, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(capture, Qt::Key_N, Qt::ControlModifier);
        // Read before the click, because Overwrite closes the capture dialog.
        conflict = capture->findChild<QLabel*>(QStringLiteral("conflictLabel"))->text();
        capture->findChild<QPushButton*>(QStringLiteral("overwriteButton"))->click();
    });
    QTest::mouseClick(button("editButton"), Qt::LeftButton);
    EXPECT_EQ(conflict, QStringLiteral("File -> New"));
    EXPECT_EQ(keyText("FileOpen"), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(keyText("FileNew"), QString());
    // Rows 0 to 2 after the move: New has lost its key, the row between still has its own, and
    // Open now shows Ctrl+N. Two cells change, so refreshing the edited row alone would not do.
    EXPECT_EQ(column(1).mid(0, 3), (QStringList{"", "Ctrl+Shift+N", "Ctrl+N"}));
}

// File > Shortcuts as the main window runs it, on a window of actions: a
// backup before the dialog, the keys installed and saved on OK, the backup
// put back on Cancel.
class FileShortcutsTest : public ::testing::Test {
protected:
    // Builds a small window whose actions carry catalogue ids behind the prefix "action_", which
    // is how the keys installed here find them.
    void SetUp() override
    {
        localizeShortcutCatalog(context);
        for (const char* name : {"action_EditUndo", "action_FileNew", "action_FileShortcut"}) {
            auto* action = new QAction(QLatin1String(name), &window);
            action->setObjectName(QLatin1String(name));
            // A shortcut works only on an action that belongs to a widget; being a child of the
            // window is not enough.
            window.addAction(action);
            // Capturing the name by value copies a pointer to a string literal, which stays valid
            // after the loop.
            QObject::connect(action, &QAction::triggered, [this, name] { fired.append(QLatin1String(name)); });
        }
        clearActionShortcuts(context.shortcuts, actionsUnder(&window));
        installShortcuts(context.shortcuts, actionsUnder(&window));
        window.show();
        QApplication::setActiveWindow(&window);
        // Window shortcuts are matched only for the active window, so without this wait the key
        // strokes could go unheard.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Plays the caller's part of the command. The dialog writes into the entries directly, so the
    // copy has to be taken before it is built. On Cancel nothing is reinstalled, since the actions
    // still have their old keys and only the entries need to go back.
    void runFileShortcuts(const std::function<void(DialogShortcut*)>& user)
    {
        context.shortcuts.backup = context.shortcuts.entries;
        DialogShortcut dialog(&window, &context);
        // Comes before exec(), which blocks until the handler has closed the dialog.
        test::answerNextModal<DialogShortcut>(user);
        if (dialog.exec() == QDialog::Accepted) {
            reinstallShortcutTable(context.shortcuts, actionsUnder(&window));
        } else {
            context.shortcuts.entries = context.shortcuts.backup;
        }
        // The dialog took the activation, and the window needs it back before the next press().
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Clearing first means that the result holds just the actions fired by this one key
        // stroke.
        fired.clear();
        QTest::keyClick(&window, key, modifiers);
        return fired;
    }

    AppContext context;
    QWidget window;
    QStringList fired;
};

// In the shortcut dialog: Edit > Undo, captured as Ctrl+Shift+Z; File > New cleared.
void rebindUndoAndClearNew(DialogShortcut* dialog)
{
    // New has to be cleared while File is still the category shown, since cell (0, 0) means
    // another action after the switch.
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("actionTable"));
    table->setCurrentCell(0, 0); // New
    dialog->findChild<QPushButton*>(QStringLiteral("clearButton"))->click();
    auto* list = dialog->findChild<QListView*>(QStringLiteral("categoryList"));
    // Changing the current category refills the table, so row 0 is Undo from here on.
    list->setCurrentIndex(list->model()->index(1, 0)); // Edit
    table->setCurrentCell(0, 0);                         // Undo
    // This is a second modal inside the first: its handler is registered while the outer dialog's
    // handler is still running, just before the edit button opens the capture.
    test::answerNextModal<DialogShortcutInput>([](DialogShortcutInput* capture) {
        QTest::keyPress(capture, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(capture, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyPress(capture, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        capture->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog->findChild<QPushButton*>(QStringLiteral("editButton"))->click();
}

TEST_F(FileShortcutsTest, AcceptedDialogInstallsNewKeysAtOnce)
{
    // Shows that key strokes reach the actions at all; otherwise the empty results further down
    // would prove nothing.
    ASSERT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList{"action_EditUndo"});
    runFileShortcuts([](DialogShortcut* dialog) {
        rebindUndoAndClearNew(dialog);
        dialog->accept();
    });
    EXPECT_EQ(context.shortcuts.keySequenceText(QStringLiteral("EditUndo")), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), QStringList{"action_EditUndo"});
    // The new key must replace the old one on the action, not be added to it.
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier).isEmpty());
    EXPECT_TRUE(press(Qt::Key_N, Qt::ControlModifier).isEmpty());
}

TEST_F(FileShortcutsTest, CancelledDialogPutsEverythingBack)
{
    runFileShortcuts([](DialogShortcut* dialog) {
        rebindUndoAndClearNew(dialog);
        dialog->reject();
    });
    EXPECT_EQ(context.shortcuts.keySequenceText(QStringLiteral("EditUndo")), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(context.shortcuts.keySequenceText(QStringLiteral("FileNew")), QStringLiteral("Ctrl+N"));
    // The backup holds whole rows, so captions come back with the keys and need no second
    // localising.
    EXPECT_EQ(context.shortcuts.find(QStringLiteral("FileNew"))->caption, QStringLiteral("New"));
    // The cancelled edits must not have touched the keys installed on the actions either.
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList{"action_EditUndo"});
    EXPECT_EQ(press(Qt::Key_N, Qt::ControlModifier), QStringList{"action_FileNew"});
}

}  // namespace dialog_shortcut_test
