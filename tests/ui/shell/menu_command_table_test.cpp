// The main window's command table: every row's action reaches its command
// through exactly one connection, and the enabled state each menu shows is
// the row's rule evaluated on the active document, for a few documents. The
// Filter rows run the filter their dialog registered, and only where their
// rule allows.
#include "fake_document_window.h"

#include "ui/shell/main_window.h"
#include "ui/shell/main_window_commands.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/onion_skin.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace menu_command_table_test {

// The number of connections of an object's signal, which QObject keeps to
// itself and its subclasses.
struct SignalReceivers : QObject {
    static int count(const QObject& object, const char* signal)
    {
        return (object.*(&SignalReceivers::receivers))(signal);
    }
};

// The top menu whose state handler each row names.
QMenu* menuOf(MainWindow& window, MainWindow::MenuHandler handler)
{
    const struct {
        MainWindow::MenuHandler handler;
        QMenu* Ui_MainWindow::*menu;
    } kMenus[] = {
        {&MainWindow::onFileMenu, &Ui_MainWindow::menu_File},
        {&MainWindow::onEditMenu, &Ui_MainWindow::menu_Edit},
        {&MainWindow::onLayerMenu, &Ui_MainWindow::menu_Layer},
        {&MainWindow::onFilterMenu, &Ui_MainWindow::menu_Filter},
        {&MainWindow::onSelectMenu, &Ui_MainWindow::menu_Select},
        {&MainWindow::onSnapMenu, &Ui_MainWindow::menu_Snap},
        {&MainWindow::onColorMenu, &Ui_MainWindow::menu_Color},
        {&MainWindow::onToolMenu, &Ui_MainWindow::menu_Tool},
        {&MainWindow::onViewMenu, &Ui_MainWindow::menu_View},
        {&MainWindow::onWindowMenu, &Ui_MainWindow::menu_Window},
        {&MainWindow::onHelpMenu, &Ui_MainWindow::menu_Help},
    };
    for (const auto& row : kMenus)
        if (row.handler == handler)
            return window.ui->*row.menu;
    return nullptr;
}

// Opens a menu as the user would (its state handler runs) and closes it.
void openMenu(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    menu->hide();
}

// What each rule must answer for one document state.
struct RuleAnswers {
    bool document, view, selection, room, editableRaster, deep, colour, colourUnselected, flippable, alignable,
        onionSkin;

    bool of(EnableRule rule) const
    {
        switch (rule) {
        case EnableRule::Custom: break;
        case EnableRule::Document: return document;
        case EnableRule::DocumentView: return view;
        case EnableRule::Selection: return selection;
        case EnableRule::LayerRoom: return room;
        case EnableRule::EditableRaster: return editableRaster;
        case EnableRule::DeepRaster: return deep;
        case EnableRule::ColourRaster: return colour;
        case EnableRule::ColourUnselected: return colourUnselected;
        case EnableRule::FlippableLayer: return flippable;
        case EnableRule::AlignableLayer: return alignable;
        case EnableRule::OnionSkinView: return onionSkin;
        }
        ADD_FAILURE() << "a rule without an answer";
        return false;
    }
};

struct StateCase {
    const char* name;
    int kind; // -1 without a document; else 0 1-bit, 1 8-bit, 2 32-bit
    bool locked;
    bool selected;
    bool onionSkin; // made and switched on
    RuleAnswers answers;
};

class MenuCommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { vorn::SetEngineBusy(false); }

    // Opens a document of the case's state in the window.
    static void setUpState(MainWindow& window, const StateCase& c)
    {
        if (c.kind < 0)
            return;
        auto* child = new FakeDocumentWindow(320, 240, c.kind);
        window.addDocumentWindow(child, L"Untitled");
        vorn::CMangaDocument& doc = *child->engine.Document();
        doc.ActiveLayer()->locked = c.locked ? 1 : 0;
        if (c.selected) {
            vorn::CMangaSelection* selection = doc.CurrentSelectionMask();
            ASSERT_NE(selection, nullptr);
            selection->mask.SetTileFill(0, 0, 255);
        }
        if (c.onionSkin) {
            doc.onionSkin = std::make_unique<vorn::COnionSkin>(&doc);
            doc.onionSkin->enabled = true;
        }
    }
};

TEST_F(MenuCommandTableTest, EveryRowIsItsOwnActionConnectedOnce)
{
    MainWindow window;
    std::set<QAction*> seen;
    int rows = 0;
    for (const MenuCommand& row : menuCommands()) {
        QAction* action = window.ui->*row.action;
        ASSERT_NE(action, nullptr);
        SCOPED_TRACE(action->objectName().toStdString());
        ++rows;
        EXPECT_TRUE(seen.insert(action).second) << "two rows for one action";
        // Each menu holding the action follows it too. A second connection
        // would run the command twice per choice.
        const QList<QWidget*> holders = action->associatedWidgets();
        const auto menus = std::count_if(holders.begin(), holders.end(),
                                         [](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr; });
        EXPECT_EQ(SignalReceivers::count(*action, SIGNAL(triggered(bool))), 1 + menus);
        QMenu* menu = menuOf(window, row.menu);
        ASSERT_NE(menu, nullptr) << "the row names no menu's state handler";
        EXPECT_GE(SignalReceivers::count(*menu, SIGNAL(aboutToShow())), 1);
    }
    EXPECT_GT(rows, 150);
}

TEST_F(MenuCommandTableTest, EachMenuShowsItsRowsRuleForTheActiveDocument)
{
    // Answers: document, view, selection, room, editable raster, deep, colour,
    // colour unselected, flippable, alignable, onion skin.
    const StateCase kCases[] = {
        {"no document", -1, false, false, false,
         {false, false, false, false, false, false, false, false, false, false, false}},
        {"32-bit layer", 2, false, false, false, {true, true, false, true, true, true, true, true, true, true, false}},
        {"32-bit layer and a selection", 2, false, true, false,
         {true, true, true, true, true, true, true, false, true, true, false}},
        {"locked 8-bit layer", 1, true, false, false,
         {true, true, false, true, false, false, false, false, true, false, false}},
        {"1-bit layer, selection", 0, false, true, false,
         {true, true, true, true, true, false, false, false, true, true, false}},
        {"32-bit layer, onion skin on", 2, false, false, true,
         {true, true, false, true, true, true, true, true, true, true, true}},
    };
    for (const StateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        int runs = 0;
        QAction* unregistered = window.ui->action_FilterGauss;
        for (const MenuCommand& row : menuCommands()) {
            QAction* action = window.ui->*row.action;
            // Entries retired from the menus are hidden, which reads as
            // disabled; shown here so that their rule counts.
            action->setVisible(true);
            if (!row.run)
                window.registerFilterCommand(action, [&runs](DocumentWindow&) { ++runs; });
        }
        // A filter whose dialog is missing stays disabled whatever its rule.
        window.registerFilterCommand(unregistered, {});
        setUpState(window, c);
        int ruled = 0;
        for (const MenuCommand& row : menuCommands()) {
            if (row.rule == EnableRule::Custom)
                continue;
            ++ruled;
            QAction* action = window.ui->*row.action;
            openMenu(menuOf(window, row.menu));
            const bool expected = c.answers.of(row.rule) && action != unregistered;
            EXPECT_EQ(action->isEnabled(), expected) << action->objectName().toStdString();
        }
        EXPECT_GT(ruled, 60);

        // The Filter rows run their registered filter exactly where the
        // menu shows them enabled, also when chosen by their key.
        int allowed = 0;
        for (const MenuCommand& row : menuCommands()) {
            if (row.run)
                continue;
            QAction* action = window.ui->*row.action;
            window.onFilterMenu();
            allowed += action->isEnabled() ? 1 : 0;
            action->trigger();
        }
        EXPECT_EQ(runs, allowed);
        if (c.answers.deep) {
            EXPECT_GT(allowed, 0);
        }
    }
}

} // namespace menu_command_table_test
