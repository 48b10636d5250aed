// Installing the catalogue on menu actions: a few actions of the main form's
// names on a plain window stand in for the main window; key presses show
// which action each key now triggers.
#include "app/shortcut_installation.h"
#include "app/shortcut_table.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace shortcut_installation_test {

// Checks that keys in the shortcut table reach real menu actions. The fixture puts a few named
// actions on a window, and the tests clear and install shortcuts through a lookup over that
// window. They then read the shortcut of an action or send a key press and see which actions were
// triggered. Later edits change only the table and take effect when reinstallShortcutTable is
// called. The last test needs no window and checks how catalogue ids turn into action names.
ShortcutEntry combo(const char* id, const char* key, bool ctrl = false, bool shift = false)
{
    ShortcutEntry entry{QLatin1String(id)};
    entry.key = QLatin1String(key);
    entry.ctrl = ctrl;
    entry.shift = shift;
    return entry;
}

class ShortcutInstallationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only ten actions exist here while the catalogue has 98 rows, so installing also has to
        // cope with rows whose action is not found.
        window = std::make_unique<QWidget>();
        for (const char* name : {"action_FileNew", "action_FileShortcut", "action_FileSave", "action_EditUndo",
                                 "action_ColorTrans", "action_ToolBrush", "action_ViewZoomIn",
                                 "action_WindowShowHide", "action_HelpQt", "action_HelpAbout"}) {
            auto* action = new QAction(QLatin1String(name), window.get());
            // The lookup and action() find an action by its object name; the text passed to the
            // constructor plays no part in that.
            action->setObjectName(QLatin1String(name));
            // Being a child of the window is not enough: Qt considers an action's shortcut only
            // once the action has been added to a widget.
            window->addAction(action);
            QObject::connect(action, &QAction::triggered, [this, name] { ++triggered[QLatin1String(name)]; });
        }
        window->resize(200, 100);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Shortcuts fire only in the active window, so key presses sent before activation would
        // trigger nothing. A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Gives null for a name that was not created in SetUp.
    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }

    // The actions one key press triggers.
    QStringList press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Counts of earlier presses have to go first, otherwise the result would list their
        // actions as well.
        triggered.clear();
        QTest::keyClick(window.get(), key, modifiers);
        // The names come sorted and without their counts, and the list is empty if the key
        // triggered nothing.
        return triggered.keys();
    }

    std::unique_ptr<QWidget> window;
    // Action name to number of times triggered since the last press() began.
    QMap<QString, int> triggered;
};

TEST_F(ShortcutInstallationTest, StartUpInstallsCatalogueTabAndRoles)
{
    ShortcutTable table;
    // The start-up order: old shortcuts are removed first, then those of the table are set. The
    // other way round the new ones would be wiped.
    clearActionShortcuts(table, actionsUnder(window.get()));
    installShortcuts(table, actionsUnder(window.get()));

    EXPECT_EQ(action("action_FileNew")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(action("action_ColorTrans")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(action("action_ViewZoomIn")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // FileShortcut has no built-in key, so its action stays without one.
    EXPECT_TRUE(action("action_FileShortcut")->shortcut().isEmpty());
    // Tab is set by the installation itself and not by a row of the table.
    EXPECT_EQ(action("action_WindowShowHide")->shortcut(), QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(action("action_HelpQt")->menuRole(), QAction::AboutQtRole);
    EXPECT_EQ(action("action_HelpAbout")->menuRole(), QAction::AboutRole);

    EXPECT_EQ(press(Qt::Key_N, Qt::ControlModifier), QStringList{"action_FileNew"});
    EXPECT_EQ(press(Qt::Key_Z, Qt::ShiftModifier), QStringList{"action_ColorTrans"});
    EXPECT_EQ(press(Qt::Key_B), QStringList{"action_ToolBrush"});
    EXPECT_EQ(press(Qt::Key_Tab), QStringList{"action_WindowShowHide"});
}

TEST_F(ShortcutInstallationTest, ChangedAndClearedKeysTakeEffectAtOnce)
{
    ShortcutTable table;
    // The row has no key of its own, so one is given here to be cleared later.
    table.assignKey(combo("FileShortcut", "F8"));
    clearActionShortcuts(table, actionsUnder(window.get()));
    installShortcuts(table, actionsUnder(window.get()));
    // The starting state must hold, or the checks after the reinstall would prove nothing.
    ASSERT_EQ(press(Qt::Key_F8), QStringList{"action_FileShortcut"});
    ASSERT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList{"action_EditUndo"});

    // What the shortcut dialog leaves in the catalogue, then its OK.
    table.assignKey(combo("EditUndo", "Z", true, true));
    table.clearKey(QStringLiteral("FileShortcut"));
    table.clearKey(QStringLiteral("FileNew"));
    // The edits above touched only the table. Old shortcuts must also leave the actions of cleared
    // rows, or F8 and Ctrl+N would go on working.
    reinstallShortcutTable(table, actionsUnder(window.get()));

    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), QStringList{"action_EditUndo"});
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier).isEmpty());
    EXPECT_TRUE(press(Qt::Key_N, Qt::ControlModifier).isEmpty());
    // File > Shortcuts too: a cleared key stops working without a restart.
    EXPECT_TRUE(press(Qt::Key_F8).isEmpty());
    EXPECT_TRUE(action("action_FileShortcut")->shortcut().isEmpty());
    // The fixed Tab key is not part of the catalogue and survives.
    EXPECT_EQ(press(Qt::Key_Tab), QStringList{"action_WindowShowHide"});

    // Defaults restored and accepted.
    table.setDefaults();
    // setDefaults changes the table alone, so the actions need another reinstall to get their keys
    // back.
    reinstallShortcutTable(table, actionsUnder(window.get()));
    EXPECT_EQ(press(Qt::Key_N, Qt::ControlModifier), QStringList{"action_FileNew"});
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList{"action_EditUndo"});
}

TEST_F(ShortcutInstallationTest, ReservedCombinationLeavesTheActionWithoutKey)
{
    ShortcutTable table;
    table.assignKey(combo("FileSave", "W", true));
    clearActionShortcuts(table, actionsUnder(window.get()));
    installShortcuts(table, actionsUnder(window.get()));
    EXPECT_TRUE(action("action_FileSave")->shortcut().isEmpty());
    // Installing also writes back to the table: the row loses the reserved combination, not just
    // the action.
    EXPECT_FALSE(table.find(QStringLiteral("FileSave"))->hasKey());
    EXPECT_TRUE(press(Qt::Key_W, Qt::ControlModifier).isEmpty());
}

TEST_F(ShortcutInstallationTest, LookupsThatFindNothingAreHarmless)
{
    ShortcutTable table;
    // Three ways for a lookup to yield no action: one made without a function, one over a null
    // window and one that returns null for each name. None of them may crash.
    installShortcuts(table, ActionLookup());
    installShortcuts(table, actionsUnder(nullptr));
    reinstallShortcutTable(table, [](const QString&) { return nullptr; });
    assignShortcutIfSet(nullptr, QKeySequence(Qt::Key_A));
    action("action_ToolBrush")->setShortcut(QKeySequence(Qt::Key_F3));
    // An empty sequence means "leave it alone", so the F3 set just before stays. Removing a
    // shortcut is therefore the work of the clearing step.
    assignShortcutIfSet(action("action_ToolBrush"), QKeySequence());
    EXPECT_EQ(action("action_ToolBrush")->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST(ShortcutInstallation_Names, ActionNamesOfCatalogueIds)
{
    // The usual name is "action_" plus the id, as in the first two pairs. The others are
    // exceptions, such as the lower-case "t" in action_toolDivide. Object names are compared
    // exactly, so a wrong letter would leave that row without its action.
    const std::pair<const char*, const char*> names[] = {
        {"FileNew", "action_FileNew"},
        {"ToolHand", "action_ToolHand"},
        {"EditTrim", "action_EditTrimming"},
        {"EditRotLeft", "action_EditRotateLeft"},
        {"EditRotRight", "action_EditRotateRight"},
        {"EditRotMirror", "action_EditMirror"},
        {"LayerPropProtect", "action_LayerProtectAlpha"},
        {"LayerPropClipping", "action_LayerClipping"},
        {"LayerPropLock", "action_LayerLock"},
        {"SnapDrawCurve", "action_SnapDraw"},
        {"SnapDrawCurveFade", "action_SnapDrawFade"},
        {"ColorTransparent", "action_ColorTrans"},
        {"ColorInit", "action_ColorInitialize"},
        {"ToolDivide", "action_toolDivide"},
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ(shortcutActionName(QLatin1String(id)), QLatin1String(name));
}

}  // namespace shortcut_installation_test
