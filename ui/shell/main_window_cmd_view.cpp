// The View menu's slots: each passes the menu's guard and the busy test and
// hands the active canvas window to its command (view_menu_commands.h) or
// to the window's own view steps.
#include "ui/shell/main_window.h"

#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/shell/view_menu_commands.h"
#include "ui_main_window.h"

#include "engine/document/engine_settings.h"
#include "engine/view/editor.h"
#include "engine/view/view_commands.h"

#include <QAction>

// Gives the window a view command may work on, or null when the guard refuses, the program is busy
// or the active window has no view. The guard reads sender(), which Qt sets while it delivers a
// signal, so a guarded call has to be made directly from the slot and not from a timer or a queued
// call.
DocumentWindow* MainWindow::viewCommandTarget(QAction* own, bool guarded, bool busyTest)
{
    if (guarded && !guardSlot(sender(), own, &MainWindow::onViewMenu))
        return nullptr;
    if (busyTest && isMenuForbidden())
        return nullptr;
    DocumentWindow* window = currentChild();
    return window && window->editor().View() ? window : nullptr;
}

// The zoom step comes in as a function, so the guard, the busy test and the paste test are written
// once for all five zoom commands.
void MainWindow::viewZoomCommand(QAction* own, const std::function<void(vorn::CViewCommands&)>& zoom)
{
    DocumentWindow* window = viewCommandTarget(own, true, true);
    if (!window)
        return;
    // A pending material paste is placed on the view as it stands.
    const WidgetMaterialPaste* paste = central ? central->materialPasteBar : nullptr;
    // Compares the paste's target with this window: a paste pending in another window does not
    // hold back the zoom.
    if (paste && paste->isPasting() && paste->target() == window->widget())
        return;
    zoomDocumentView(*window, *this, zoom);
}

void MainWindow::onViewZoomIn()
{
    viewZoomCommand(ui->action_ViewZoomIn, [](vorn::CViewCommands& c) { c.ZoomIn(); });
}

void MainWindow::onViewZoomOut()
{
    viewZoomCommand(ui->action_ViewZoomOut, [](vorn::CViewCommands& c) { c.ZoomOut(); });
}

void MainWindow::onViewZoomAdjust()
{
    viewZoomCommand(ui->action_ViewZoomAdjust, [](vorn::CViewCommands& c) { c.FitToWindow(); });
}

// SetZoom takes an absolute factor, 1.0 for 100% and 2.0 for 200%, whatever the zoom was before.
void MainWindow::onViewZoom100()
{
    viewZoomCommand(ui->action_ViewZoom100, [](vorn::CViewCommands& c) { c.SetZoom(1.0); });
}

void MainWindow::onViewZoom200()
{
    viewZoomCommand(ui->action_ViewZoom200, [](vorn::CViewCommands& c) { c.SetZoom(2.0); });
}

// The window mirrors, resets or turns its view and refreshes its scroll
// bars, the panels and the navigator's buttons, which show the view's state.
void MainWindow::onViewFlip()
{
    // Flipping, resetting and turning go through viewCommandTarget alone, so the pending paste
    // that stops a zoom does not stop them.
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewFlip, true, true))
        window->flipView();
}

void MainWindow::onViewFlipInit()
{
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewFlipInit, true, true))
        window->resetViewRotation();
}

void MainWindow::onViewRight()
{
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewRight, true, true))
        window->rotateViewRight();
}

void MainWindow::onViewLeft()
{
    if (DocumentWindow* window = viewCommandTarget(ui->action_ViewLeft, true, true))
        window->rotateViewLeft();
}

// The flag is named by a pointer to a member of the engine settings, so one body serves every
// display switch. With guarded false both the menu's guard and the busy test are skipped, and own
// is not used.
void MainWindow::toggleViewFlag(QAction* own, bool guarded, bool vorn::CEngineSettings::*flag)
{
    if (guarded && (!guardSlot(sender(), own, &MainWindow::onViewMenu) || isMenuForbidden()))
        return;
    // The window may be null here: the flag belongs to the engine settings and not to a window, so
    // the call is made without an open document too.
    toggleDisplayFlag(currentChild(), flag);
    // The grid decides whether the bars' "Snap to grid" boxes are offered.
    enableToolOptionBars();
}

void MainWindow::onViewGrid() { toggleViewFlag(ui->action_ViewGrid, true, &vorn::CEngineSettings::showGrid); }
void MainWindow::onViewPixelGrid()
{
    toggleViewFlag(ui->action_ViewPixelGrid, true, &vorn::CEngineSettings::showPixelGrid);
}
void MainWindow::onViewBrushSize()
{
    toggleViewFlag(ui->action_ViewBrushSize, true, &vorn::CEngineSettings::showBrushSize);
}
// Passes false, so the guides can be switched even while the menus are forbidden.
void MainWindow::onViewGuides() { toggleViewFlag(ui->action_ViewGuides, false, &vorn::CEngineSettings::showGuides); }

// Passes the menu's guard but, unlike the grid and zoom commands, makes no busy test of its own.
void MainWindow::onViewComicShow()
{
    if (!guardSlot(sender(), ui->action_ViewComicShow, &MainWindow::onViewMenu))
        return;
    if (DocumentWindow* window = currentChild())
        toggleComicGuide(*window);
}

void MainWindow::onViewTrans()
{
    if (!guardSlot(sender(), ui->action_ViewTrans, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    // With no window open there is no background to switch, but the panel update is still
    // requested.
    if (DocumentWindow* window = currentChild())
        toggleTransparentBackground(*window, *this);
    else
        updatePanels(UpdateFlags::NAVI_R);
}

// The onion skin slots make neither the guard's test nor the busy test here; an open window is all
// they ask for. The first three differ in the option they name, the last two in the direction of
// the step.
void MainWindow::onViewOnion()
{
    if (DocumentWindow* window = currentChild())
        toggleOnionSkinOption(*window, *this, OnionSkinOption::Shown);
}

void MainWindow::onViewOnionBase()
{
    if (DocumentWindow* window = currentChild())
        toggleOnionSkinOption(*window, *this, OnionSkinOption::BaseFrame);
}

void MainWindow::onViewOnionNextPrev()
{
    if (DocumentWindow* window = currentChild())
        toggleOnionSkinOption(*window, *this, OnionSkinOption::Neighbours);
}

void MainWindow::onViewOnionUpper()
{
    // True steps to the upper frame; onViewOnionLower passes false for the other direction.
    if (DocumentWindow* window = currentChild())
        stepOnionSkinFrame(*window, *this, true);
}

void MainWindow::onViewOnionLower()
{
    if (DocumentWindow* window = currentChild())
        stepOnionSkinFrame(*window, *this, false);
}
