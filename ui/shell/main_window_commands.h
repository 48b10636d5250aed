#pragma once
// The form's menu commands as one table: each row joins an action of the
// form to what it runs and to the rule its menu applies to its enabled state
// when the menu opens (and when the command's guard asks). The window
// connects the rows in one loop and the menu handlers read the same rules,
// so a command, its shortcut and its menu entry cannot disagree.
#include "ui/shell/main_window.h"

#include <cstddef>
#include <cstdint>

class QAction;
class Ui_MainWindow;

// When a row's action is enabled; Custom rows are set by their menu's handler
// from state the rules do not cover (clipboard, history, settings, checks).
enum class EnableRule : std::uint8_t {
    Custom,
    Document,          // a document is open
    DocumentView,      // an open document shown in a view
    Selection,         // an open document with something selected
    LayerRoom,         // the document can take one more layer
    EditableRaster,    // the active layer is raster and not locked
    DeepRaster,        // ... and 8 or 32 bits deep
    ColourRaster,      // ... and 32 bits deep
    ColourUnselected,  // ... 32 bits deep while nothing is selected
    FlippableLayer,    // raster or vector, or a folder while nothing is selected
    AlignableLayer,    // visible, unlocked raster, text or folder; at most one layer chosen
    OnionSkinView,     // an open document shown in a view, its onion skin on
};

struct MenuCommand {
    QAction* Ui_MainWindow::*action = nullptr;
    // What the action runs; null for a Filter entry, which runs the filter
    // its dialog registered (and stays disabled without one).
    void (*run)(MainWindow&) = nullptr;
    // The menu state handler that sets the action's state.
    MainWindow::MenuHandler menu = nullptr;
    EnableRule rule = EnableRule::Custom;
    // The road a command that finds its window through its row takes
    // (MainWindow::commandTarget).
    MainWindow::CommandRoad road = MainWindow::CommandRoad::Full;
};

struct MenuCommandRows {
    const MenuCommand* first = nullptr;
    std::size_t count = 0;
    const MenuCommand* begin() const { return first; }
    const MenuCommand* end() const { return first + count; }
};

// Every row, in menu order.
MenuCommandRows menuCommands();
